#include "scenes/LayoutEditor.h"

#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UI.h"
#include "engine/ui/UITree.h"
#include "game/driving/ButtonPositionController.h"
#include "game/driving/CustomizeBtnContainer.h"
#include "game/player/catalog/CatalogLoader.h"
#include "packages/vehicle/MobileControls.h"
#include "packages/vehicle/SteeringWheel.h"
#include "scenes/UiBuild.h"

namespace scenes {

using namespace engine;
using namespace game;

namespace {

struct Spot {
    const char* name;
    Vector2 corner, offset, size;
    const char* caption;
};
// The controls in the stored file's order, placed as on the driving screen (1280 x 720).
const Spot kControls[] = {
    {"Gas", {1, 0}, {-30, 30}, {110, 180}, "GAS"},
    {"Brake", {1, 0}, {-160, 30}, {110, 120}, "BRAKE"},
    {"Handbrake", {1, 0}, {-170, 160}, {90, 90}, "P"},
    {"Left", {0, 0}, {30, 30}, {130, 130}, "<"},
    {"Right", {0, 0}, {180, 30}, {130, 130}, ">"},
    {"SteeringWheel", {0, 0}, {30, 200}, {200, 200}, ""},
};

using ui::Place;

void Caption(GameObject* parent, const std::string& text) { ui::Caption(parent->transform(), text, 24, Color::black()); }

// The container's order of controls, found under `controls` by name.
void FillContainer(CustomizeBtnContainer* c, GameObject* controls) {
    for (const Spot& s : kControls)
        if (GameObject* go = FindChild(controls, s.name)) c->buttons.push_back(go->GetComponent<RectTransform>());
    c->steeringWheel = FindChild(controls, "SteeringWheel");
    c->leftArrow = FindChild(controls, "Left");
    c->rightArrow = FindChild(controls, "Right");
    if (c->steeringWheel) {
        c->steeringWheelImage = c->steeringWheel->GetComponent<Image>();
        c->steeringWheelController = c->steeringWheel->GetComponent<vehicle::SteeringWheel>();
    }
    if (auto garage = CatalogLoader::Garage()) c->SO = garage->steering;
}

}  // namespace

Prefab DrivingControlsTemplate() {
    return [](GameObject& root) {
        root.name = "LayoutEditor";
        root.AddComponent<RectTransform>();
        root.AddComponent<Canvas>();
        auto* scaler = root.AddComponent<CanvasScaler>();
        scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1280, 720};
        scaler->matchWidthOrHeight = 0.5f;
        GameObject* shade = GameObject::Create("Shade", root.transform());
        shade->AddComponent<RectTransform>()->FillParent();
        shade->AddComponent<Image>()->color = Color(0.f, 0.f, 0.f, 0.55f);
        GameObject* controls = GameObject::Create("DrivingControls", root.transform());
        Place(controls, {0.5f, 0.5f}, {0, 0}, {1280, 720});
        for (const Spot& s : kControls) {
            GameObject* go = GameObject::Create(s.name, controls->transform());
            Place(go, s.corner, s.offset, s.size);
            go->AddComponent<Image>()->color = Color(0.85f, 0.85f, 0.9f, 0.8f);
            Caption(go, s.caption);
        }
        auto* container = controls->AddComponent<CustomizeBtnContainer>();
        FillContainer(container, controls);
        container->set_enabled(false);  // the editor enables it on the copy
        GameObject* bar = GameObject::Create("EditorBar", root.transform());
        Place(bar, {0.5f, 1}, {-240, -20}, {480, 56});
        const std::pair<const char*, const char*> buttons[] = {
            {"SaveLayout", "SAVE"}, {"ResetLayout", "RESET"}, {"ExitLayout", "EXIT"}};
        for (int i = 0; i < 3; ++i) {
            GameObject* b = GameObject::Create(buttons[i].first, bar->transform());
            Place(b, {0, 1}, {static_cast<float>(i) * 165.f, 0}, {150, 56});
            b->AddComponent<Image>()->color = Color(0.2f, 0.45f, 0.8f, 1.f);
            Caption(b, buttons[i].second);
            b->AddComponent<Button>();
        }
    };
}

void AddLayoutEditor(GameObject* settingsRoot, GameObject* controlsTab) {
    auto* editor = settingsRoot->AddComponent<ButtonPositionController>();
    editor->canvasTemplate = DrivingControlsTemplate();
    ui::Button("CustomizeControls", controlsTab, "Customize controls", [editor] { editor->CustomizeBtn(); });
}

void AddControlLayout(GameObject* gameUI) {
    GameObject* controls = FindChild(gameUI, "DrivingControls");
    if (!controls) return;
    FillContainer(controls->AddComponent<CustomizeBtnContainer>(), controls);
}

}  // namespace scenes
