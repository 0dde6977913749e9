#include "scenes/DriveLook.h"

#include <string>

#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UI.h"
#include "engine/ui/UITree.h"
#include "scenes/UiBuild.h"
#include "scenes/UiIcons.h"

namespace scenes {

using namespace engine;
using ui::IconShape;

namespace {

const Color kDark(0.08f, 0.1f, 0.14f, 0.72f);
const Color kGas(0.16f, 0.55f, 0.3f, 0.88f);
const Color kBrake(0.72f, 0.2f, 0.17f, 0.88f);
const Color kHandbrake(0.85f, 0.55f, 0.1f, 0.88f);
const Color kSwitchOff(0.3f, 0.32f, 0.37f, 1.f);

// Letters the icons replace stay in the tree, out of sight.
void HideCaption(GameObject* control) {
    if (auto* t = FindChildComponent<Text>(control, "Text")) t->gameObject()->SetActive(false);
}

// Each switch a pill with a knob that slides, its name above and its state below; the
// steppers under the switches they belong to.
void StyleDashboard(GameObject* dash) {
    if (auto* row = dash->GetComponent<HorizontalLayoutGroup>()) row->set_enabled(false);
    auto* plate = dash->GetComponent<Image>();
    if (!plate) plate = dash->AddComponent<Image>();
    plate->sprite = ui::Plate(640, 110, 18);
    plate->color = kDark;
    plate->raycastTarget = false;
    const std::pair<const char*, const char*> switches[] = {
        {"DoorSwitch", "DOOR"},   {"SideDoorSwitch", "SIDE DOOR"}, {"AcSwitch", "A/C"},
        {"FanSwitch", "FAN"},     {"WiperSwitch", "WIPERS"},       {"CameraStyleSwitch", "CAMERA"},
    };
    constexpr float kCell = 104, kLeft = 8, kTrackW = 64, kTrackH = 28, kTrackY = 56;
    for (int i = 0; i < 6; ++i) {
        GameObject* sw = FindChild(dash, switches[i].first);
        if (!sw) continue;
        const float centre = kLeft + kCell * (static_cast<float>(i) + 0.5f);
        ui::Place(sw, {0, 0}, {centre - kTrackW / 2, kTrackY}, {kTrackW, kTrackH});
        if (auto* track = sw->GetComponent<Image>()) {
            track->sprite = ui::Plate(static_cast<int>(kTrackW), static_cast<int>(kTrackH), static_cast<int>(kTrackH / 2));
            track->color = kSwitchOff;
        }
        if (GameObject* handle = FindChild(sw, "Handle")) {
            auto* rt = handle->GetComponent<RectTransform>();
            rt->set_sizeDelta({kTrackH - 4, kTrackH - 4});
            auto* knob = handle->GetComponent<Image>();
            if (!knob) knob = handle->AddComponent<Image>();
            knob->sprite = ui::Knob();
            knob->raycastTarget = false;
        }
        if (auto* status = FindChildComponent<Text>(sw, "Status")) {
            ui::Place(status->gameObject(), {0.5f, 0}, {0, -20}, {kCell, 18});
            status->alignment = TextAnchor::MiddleCenter;
            status->fontSize = 13;
            status->color = Color::white();
        }
        Text* name = ui::CentredLabel("Name", sw->transform(), switches[i].second, 13, Color(0.85f, 0.88f, 0.92f, 1.f));
        name->raycastTarget = false;
        ui::Place(name->gameObject(), {0.5f, 1}, {0, 20}, {kCell, 18});
    }
    // The steppers: - value + under the A/C and the fan, the transparency under the camera.
    auto put = [dash](const char* path, float x, float width) {
        GameObject* go = FindChild(dash, path);
        if (!go) return;
        ui::Place(go, {0, 0}, {x, 6}, {width, 26});
        for (Text* t : go->GetComponentsInChildren<Text>(true)) {
            if (t->gameObject() != go) t->GetComponent<RectTransform>()->FillParent();
            t->alignment = TextAnchor::MiddleCenter;
            t->fontSize = 18;
            if (t->gameObject() == go) t->color = Color::white();
        }
        if (auto* b = go->GetComponent<Image>(); b && go->GetComponent<Button>()) b->sprite = ui::Plate(30, 26, 6);
    };
    auto stepper = [&](int cell, const char* down, const char* value, const char* up) {
        const float centre = kLeft + kCell * (static_cast<float>(cell) + 0.5f);
        put(down, centre - 49, 30);
        put(value, centre - 19, 38);
        put(up, centre + 19, 30);
    };
    stepper(2, "AcDown", "AcTemp", "AcUp");
    stepper(3, "FanDown", "FanSpeed", "FanUp");
    put("Transparency", kLeft + kCell * 5.5f - 24, 48);
}

}  // namespace

void StyleDrivingControls(GameObject* canvas) {
    struct Look {
        const char* path;
        IconShape shape;
        float side;
        Color plate;
    };
    const Look looks[] = {
        {"DrivingControls/Gas", IconShape::Gas, 96, kGas},
        {"DrivingControls/Brake", IconShape::Brake, 92, kBrake},
        {"DrivingControls/Handbrake", IconShape::Handbrake, 74, kHandbrake},
        {"DrivingControls/Left", IconShape::SteerLeft, 90, kDark},
        {"DrivingControls/Right", IconShape::SteerRight, 90, kDark},
        {"DrivingControls/SteeringWheel", IconShape::SteeringWheel, 190, Color(0.08f, 0.1f, 0.14f, 0.35f)},
        {"Horn", IconShape::Horn, 46, kDark},
        {"HighBeam", IconShape::HighBeam, 46, kDark},
        {"CameraButton", IconShape::Camera, 46, kDark},
        {"PauseButton", IconShape::Pause, 46, kDark},
    };
    for (const Look& l : looks) {
        GameObject* control = FindChild(canvas, l.path);
        if (!control) continue;
        HideCaption(control);
        ui::AddIcon(control, l.shape, l.side, l.plate);
    }
    // The wheel is round.
    if (auto* wheel = FindChildComponent<Image>(canvas, "DrivingControls/SteeringWheel")) wheel->sprite = ui::Plate(200, 200, 100);
}

void StyleDriveUI(GameObject* canvas) {
    StyleDrivingControls(canvas);
    if (GameObject* dash = FindChild(canvas, "Dashboard")) StyleDashboard(dash);
    // Laid out for 1280 x 720; a taller or wider screen scales it by its height.
    auto* scaler = canvas->GetComponent<CanvasScaler>();
    if (!scaler) scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    scaler->matchWidthOrHeight = 1.f;
}

}  // namespace scenes
