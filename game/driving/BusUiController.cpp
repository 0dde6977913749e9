#include "game/driving/BusUiController.h"

#include <algorithm>

#include "engine/core/NumberFormat.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/driving/BusController.h"
#include "game/driving/GameController.h"
#include "packages/tween/Tweens.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleCamera.h"
#include "packages/vehicle/VehicleManager.h"
#include "packages/vehicle/VehicleSceneManager.h"

namespace game {

using namespace engine;

namespace {

BusSystem* ActiveSystem() {
    auto* v = vehicle::VehicleManager::activePlayerVehicle();
    return v ? v->GetComponent<BusSystem>() : nullptr;
}

void SlideTab(BusUiController* dashboard, bool left) {
    if (dashboard && dashboard->TabUI)
        tween::Tweens::AnchorPos(dashboard->TabUI, left ? Vector2(-257, -277) : Vector2(257, -277), 0.25f);
}

}  // namespace

BusController* BusUiController::ActiveBus() const {
    auto* v = sceneManager ? sceneManager->activePlayerVehicle() : vehicle::VehicleManager::activePlayerVehicle();
    return v ? v->GetComponent<BusController>() : nullptr;
}

BusSystem* BusUiController::ActiveBusSystem() const {
    auto* v = sceneManager ? sceneManager->activePlayerVehicle() : vehicle::VehicleManager::activePlayerVehicle();
    return v ? v->GetComponent<BusSystem>() : nullptr;
}

void BusUiController::SetupSwitches() {
    struct Bind {
        Switch s;
        const char* method;
        void (BusUiController::*fn)(bool);
    };
    for (const Bind& b : {Bind{Door(), "OnSwitch", &BusUiController::OnSwitch},
                          Bind{SideDoor(), "OnSwitch2", &BusUiController::OnSwitch2},
                          Bind{Ac(), "AcSwitch", &BusUiController::AcSwitch},
                          Bind{Fan(), "FanSwitch", &BusUiController::FanSwitch},
                          Bind{Wiper(), "WiperSwitch", &BusUiController::WiperSwitch},
                          Bind{Fps(), "FpsSwitch", &BusUiController::FpsSwitch}}) {
        if (b.s.handle) b.s.handlePosition = b.s.handle->anchoredPosition();
        if (b.s.background) b.s.defaultColor = b.s.background->color;
        if (!b.s.toggle) continue;
        auto fn = b.fn;
        b.s.toggle->onValueChanged.RemoveListener(this, b.method);
        b.s.toggle->onValueChanged.AddListener(this, b.method, [this, fn](bool on) { (this->*fn)(on); });
    }
    sceneManager = vehicle::VehicleSceneManager::Instance();
}

void BusUiController::Slide(const Switch& s, bool on, const char* onText, const char* offText, bool tweenText) {
    if (s.handle) {
        Vector2 to = on ? Vector2(-s.handlePosition.x, -s.handlePosition.y) : s.handlePosition;
        tween::Tweens::AnchorPos(s.handle, to, 0.6f)->SetEase(tween::Ease::InOutBack);
    }
    Color c = on ? s.activeColor : s.defaultColor;
    if (s.background) tween::Tweens::ColorTo(s.background.get(), c, 0.6f);
    if (s.status) {
        s.status->text = on ? onText : offText;
        if (tweenText) tween::Tweens::ColorTo(s.status.get(), c, 0.6f);
    }
}

void BusUiController::OnSwitch(bool on) {
    Slide(Door(), on, "OPEN", "CLOSED", false);
    if (auto* b = ActiveBus()) b->MainDoor(on);
}
void BusUiController::OnSwitch2(bool on) {
    Slide(SideDoor(), on, "OPEN", "CLOSED", false);
    if (auto* b = ActiveBus()) b->SideDoor(on);
}
void BusUiController::AcSwitch(bool on) {
    Slide(Ac(), on, "ON", "OFF", true);
    if (auto* b = ActiveBus()) b->FanSystem(on);
    OnACSwitchPress.Invoke(on);
    for (auto& btn : buttons)
        if (btn) btn->interactable = on;
}
void BusUiController::FanSwitch(bool on) {
    Slide(Fan(), on, "ON", "OFF", true);
    OnFanSwitchPress.Invoke(on);
    for (auto& btn : fButtons)
        if (btn) btn->interactable = on;
}
void BusUiController::WiperSwitch(bool on) {
    Slide(Wiper(), on, "ON", "OFF", true);
    if (auto* b = ActiveBus()) b->WiperSystem(on);
}
void BusUiController::FpsSwitch(bool on) {
    Slide(Fps(), on, "CLASSIC", "MODERN", true);
    if (auto* s = ActiveBusSystem()) s->FpsCamSwitch(on);
}

void BusUiController::AcController(int number) {
    ac = std::clamp(ac + number, 16, 30);
    if (acTempStatus) acTempStatus->text = std::to_string(ac);
}

void BusUiController::FanController(int number) {
    fan = std::clamp(fan + number, 1, 3);
    if (fanTempStatus) fanTempStatus->text = std::to_string(fan);
}

void BusUiController::UiTransparent(float number) {
    ui = std::clamp(ui + number, 0.f, 1.f);
    if (uiStatus) uiStatus->text = NumberFormat::Format(ui, "0.0");
    if (canvasGroup) canvasGroup->alpha = ui;
}

void BusUiController::DashUIMove(bool On) {
    if (DashboardUI) tween::Tweens::AnchorPos(DashboardUI, On ? Vector2(81, 0) : Vector2(81, 200), 0.25f);
}

void BusUiController::TabUIMove(bool Off) { SlideTab(this, Off); }

// ---------------------------------------------------------------- camera view, beam, horn

void UiController::CheckCamera() {
    auto* cam = vehicle::VehicleManager::activePlayerCamera();
    NoFps(cam && cam->cameraMode == vehicle::VehicleCamera::CameraMode::TPS);
}

void UiController::NoFps(bool On) {
    for (auto& o : DisableObjectsForFPS)
        if (o) o->SetActive(!On);
    GpsTransfer(On);
    if (auto* s = ActiveSystem()) s->FpsView(On);
}

void UiController::GpsTransfer(bool fps) {
    if (gpsSystemUI) {
        auto* system = ActiveSystem();
        RectTransform* parent = fps && system && system->gpsObject ? system->gpsObject.get() : mainParentUI.get();
        if (parent) gpsSystemUI->transform()->SetParent(parent->transform(), false);
        gpsSystemUI->set_anchorMin({0, 0});
        gpsSystemUI->set_anchorMax({1, 1});
        gpsSystemUI->set_pivot({0.5f, 0.5f});
        gpsSystemUI->set_anchoredPosition({0, 0});
        gpsSystemUI->set_offsetMin({0, 0});
        gpsSystemUI->set_offsetMax({0, 0});
        gpsSystemUI->transform()->set_localRotation(Quaternion());
        gpsSystemUI->transform()->set_localScale({1, 1, 1});
    }
    SlideTab(GetComponent<BusUiController>(), fps);
}

void UiController::Beem(bool On) {
    if (auto* s = ActiveSystem()) s->Deeper(On);
}

void UiController::Horn(bool On) {
    if (auto* s = ActiveSystem()) s->Horn(On);
}

// ---------------------------------------------------------------- start button

void InGameMenuController::StartTheBus() {
    auto* v = targetedVehicle.get();
    if (!v) return;
    v->StartEngine();
    v->canControl = true;
}

void StartZone::OnTriggerEnter(Collider* other) {
    if (other->layer() != vehicle::Vehicle::BodyLayer) return;
    auto* v = other->GetComponentInParent<vehicle::Vehicle>();
    auto* gc = GameController::instance.get();
    if (v && gc && gc->inGameMenuController) gc->inGameMenuController->targetedVehicle = v;
}

}  // namespace game
