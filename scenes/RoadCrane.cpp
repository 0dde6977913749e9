#include "scenes/RoadCrane.h"

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/media/Material.h"
#include "engine/media/Mesh.h"
#include "engine/media/MeshFilter.h"
#include "engine/media/MeshRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/UI.h"
#include "engine/ui/UITree.h"
#include "game/driving/CraneController.h"
#include "game/driving/CraneHead.h"
#include "game/driving/CraneRapairingSystem.h"
#include "game/driving/GameController.h"
#include "game/driving/GameUIController.h"
#include "game/driving/RepairServiceView.h"
#include "packages/vehicle/Joystick.h"
#include "scenes/UiBuild.h"

namespace scenes {

using namespace engine;
using namespace game;

namespace {

constexpr int kBusLayer = 8;

using ui::Place;
using ui::Widget;

Text* Label(const std::string& name, Transform* parent, const std::string& text, int size = 22) {
    return ui::CentredLabel(name, parent, text, size, Color::black());
}

Button* MakeButton(const std::string& name, Transform* parent, const std::string& caption) {
    GameObject* go = Widget(name, parent);
    go->AddComponent<Image>();
    ui::Caption(go->transform(), caption, 22, Color::black());
    return go->AddComponent<Button>();
}

vehicle::Joystick* Stick(const std::string& name, Transform* parent, const std::string& caption) {
    GameObject* go = Widget(name, parent);
    go->AddComponent<Image>()->color = Color(1.f, 1.f, 1.f, 0.35f);
    ui::Caption(go->transform(), caption, 18, Color::black());
    auto* stick = go->AddComponent<vehicle::Joystick>();
    stick->handleRange = 100.f;  // the pad's edge is a full stick
    return stick;
}

void Looks(GameObject* go, Vector3 size, Vector3 centre, Color color) {
    go->AddComponent<MeshFilter>()->sharedMesh = Mesh::Box(size, centre);
    auto material = std::make_shared<Material>("Standard");
    material->set_color(color);
    go->AddComponent<MeshRenderer>()->set_sharedMaterials({material});
}

// The crane: a base on the ground, a boom that swings about the vertical from a pivot above it,
// and at its far end an arm that raises and lowers the hook.
CraneRapairingSystem* BuildCraneBody() {
    const Color yellow(0.95f, 0.78f, 0.1f), steel(0.35f, 0.36f, 0.4f);
    GameObject* root = GameObject::Create("Crane");
    root->transform()->set_position(CraneRapairingSystem::kParkedPosition);
    Looks(root, {3.f, 2.f, 3.f}, {0.f, 1.f, 0.f}, yellow);
    GameObject* mount = GameObject::Create("Mount", root->transform());
    mount->transform()->set_localPosition({0.f, 5.f, 0.f});
    mount->transform()->set_localRotation(Quaternion::Euler(Vector3(-90.f, 0.f, 0.f)));  // its z is up
    GameObject* rotator = GameObject::Create("Rotator", mount->transform());
    Looks(rotator, {0.6f, 9.f, 0.6f}, {0.f, -4.5f, 0.f}, yellow);
    GameObject* arm = GameObject::Create("Arm", rotator->transform());
    arm->transform()->set_localPosition({0.f, -9.f, 0.f});
    Looks(arm, {0.15f, 0.15f, 2.5f}, {0.f, 0.f, -1.25f}, steel);
    GameObject* connector = GameObject::Create("Connector", arm->transform());
    connector->transform()->set_localPosition({0.f, 0.f, -2.5f});
    connector->transform()->set_localRotation(Quaternion::Euler(Vector3(90.f, 0.f, 0.f)));  // level again
    GameObject* hook = GameObject::Create("Hook", connector->transform());
    auto* volume = hook->AddComponent<BoxCollider>();
    volume->size = {2.f, 2.f, 2.f};
    volume->isTrigger = true;
    Looks(hook, {0.8f, 0.5f, 0.8f}, {}, steel);
    auto* head = hook->AddComponent<CraneHead>();

    auto* crane = root->AddComponent<CraneRapairingSystem>();
    crane->craneHead = head;
    crane->layerMask = ~(1 << kBusLayer);
    crane->rotator = rotator->transform();
    crane->craneFrontSide = arm->transform();
    crane->Connector = connector->transform();
    head->craneRapairingSystem = crane;
    return crane;
}

}  // namespace

void BuildCrane(GameObject* hub, GameController* gc, GameUIController* ui) {
    if (!hub || !gc || !ui || !ui->popupParent) return;
    Transform* screen = ui->popupParent->transform()->parent();
    auto* controller = hub->AddComponent<CraneController>();
    gc->craneController = controller;
    CraneRapairingSystem* crane = BuildCraneBody();
    controller->crane = crane;

    // The popup: the fee, the balance, pay with coins or watch an ad.
    GameObject* popup = Widget("CranePopup", ui->popupParent->transform());
    Place(popup, {0.5f, 0.5f}, {}, {520, 360});
    popup->AddComponent<Image>()->color = Color(0.1f, 0.12f, 0.16f, 0.95f);
    auto* column = popup->AddComponent<VerticalLayoutGroup>();
    column->padding = 14;
    column->spacing = 8;
    column->controlChildSize = true;
    Label("Title", popup->transform(), "Crane service", 28);
    controller->currentCoinText = Label("CurrentCoins", popup->transform(), "");
    controller->costText = Label("Cost", popup->transform(), "");
    controller->coinPayBtn = MakeButton("PayCoins", popup->transform(), "PAY COINS");
    controller->adsPayBtn = MakeButton("WatchAd", popup->transform(), "WATCH AD");
    controller->paymentErrorText = Label("PaymentError", popup->transform(), "", 18);
    controller->paymentErrorText->gameObject()->SetActive(false);
    GameObject* popupParent = ui->popupParent.get();
    MakeButton("Close", popup->transform(), "CLOSE")->onClick.AddPersistentListener([popup, popupParent] {
        popup->SetActive(false);
        popupParent->SetActive(false);
    });
    for (Transform* item : popup->transform()->children())
        if (auto* rt = item->gameObject()->GetComponent<RectTransform>()) rt->set_sizeDelta({480, 40});
    popup->SetActive(false);
    controller->cranePopup = popup;

    GameObject* low = Widget("CraneLowCoins", ui->popupParent->transform());
    Place(low, {0.5f, 0.5f}, {0, -200}, {420, 120});
    low->AddComponent<Image>()->color = Color(0.4f, 0.1f, 0.1f, 0.95f);
    Label("Message", low->transform(), "Not enough coins")->GetComponent<RectTransform>()->FillParent();
    Button* ok = MakeButton("Ok", low->transform(), "OK");
    Place(ok->gameObject(), {0.5f, 0.f}, {0, 8}, {120, 40});
    ok->onClick.AddPersistentListener([low] { low->SetActive(false); });
    low->SetActive(false);
    controller->lowCoinPopup = low;

    // The services panel's crane button opens the popup, the panel put away behind it.
    GameObject* services = FindChild(screen->gameObject(), "ServicesPanel");
    auto* view = services ? services->GetComponent<RepairServiceView>() : nullptr;
    if (view && view->craneButton) {
        ui->craneServiceBtn = view->craneButton;
        view->craneButton->onClick.AddPersistentListener(controller, "UpdateCranePopup",
                                                         [services, popup, popupParent, controller] {
                                                             services->SetActive(false);
                                                             popupParent->SetActive(true);
                                                             popup->SetActive(true);
                                                             controller->UpdateCranePopup();
                                                         });
    } else {
        Debug::LogWarning("no services panel: the crane cannot be called");
    }

    // The crane's controls, over the driving controls while a repair runs.
    GameObject* panel = Widget("CranePanel", screen);
    Place(panel, {0.5f, 0.5f}, {}, {1280, 720});
    crane->rotationInput = Stick("Swing", panel->transform(), "SWING");
    Place(crane->rotationInput->gameObject(), {0, 0.5f}, {30, 110}, {200, 200});
    crane->busRotation = Stick("TurnBus", panel->transform(), "TURN BUS");
    Place(crane->busRotation->gameObject(), {0, 0.5f}, {30, -120}, {200, 200});
    crane->craneScaleInput = Stick("Arm", panel->transform(), "HOOK");
    Place(crane->craneScaleInput->gameObject(), {1, 0.5f}, {-30, 110}, {200, 200});
    Button* attach = MakeButton("Attach", panel->transform(), "ATTACH");
    Place(attach->gameObject(), {1, 0.5f}, {-30, -20}, {200, 56});
    attach->interactable = false;
    ui->attachToBusBtn = attach;
    Button* level = MakeButton("Straighten", panel->transform(), "STRAIGHTEN");
    Place(level->gameObject(), {1, 0.5f}, {-30, -86}, {200, 56});
    level->onClick.AddPersistentListener(controller, "ResetBusRotBtn", [controller] { controller->ResetBusRotBtn(); });
    Button* end = MakeButton("EndRepair", panel->transform(), "END REPAIR");
    Place(end->gameObject(), {1, 0.5f}, {-30, -152}, {200, 56});
    end->onClick.AddPersistentListener(controller, "EndRepairBtn", [controller] { controller->EndRepairBtn(); });
    panel->SetActive(false);
    controller->cranePanelUI = panel;

    // Built whole, then put away until a repair is paid for.
    crane->gameObject()->SetActive(false);
}

}  // namespace scenes
