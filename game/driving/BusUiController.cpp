#include "game/driving/BusUiController.h"

#include <algorithm>

#include "engine/core/NumberFormat.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/driving/BusController.h"
#include "game/driving/GameController.h"
#include "packages/tween/Tweens.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"

namespace game {

using namespace engine;

namespace {

BusController* ActiveBus() {
    auto* v = vehicle::VehicleManager::activePlayerVehicle();
    return v ? v->GetComponent<BusController>() : nullptr;
}
BusSystem* ActiveBusSystem() {
    auto* v = vehicle::VehicleManager::activePlayerVehicle();
    return v ? v->GetComponent<BusSystem>() : nullptr;
}

void Remember(DashboardSwitch& s) {
    if (s.handle) s.handlePosition = s.handle->anchoredPosition();
    if (s.background) s.defaultColor = s.background->color;
}

}  // namespace

void BusUiController::SetupSwitches() {
    for (DashboardSwitch* s : {&door, &sideDoor, &acSwitch, &fanSwitch, &wiperSwitch, &fpsSwitch}) Remember(*s);
    doorToggle = door.toggle;
    struct Bind {
        DashboardSwitch* s;
        const char* method;
        void (BusUiController::*fn)(bool);
    };
    for (const Bind& b : {Bind{&door, "OnSwitch", &BusUiController::OnSwitch},
                          Bind{&sideDoor, "OnSwitch2", &BusUiController::OnSwitch2},
                          Bind{&acSwitch, "AcSwitch", &BusUiController::AcSwitch},
                          Bind{&fanSwitch, "FanSwitch", &BusUiController::FanSwitch},
                          Bind{&wiperSwitch, "WiperSwitch", &BusUiController::WiperSwitch},
                          Bind{&fpsSwitch, "FpsSwitch", &BusUiController::FpsSwitch}}) {
        if (!b.s->toggle) continue;
        auto fn = b.fn;
        b.s->toggle->onValueChanged.RemoveListener(this, b.method);
        b.s->toggle->onValueChanged.AddListener(this, b.method, [this, fn](bool on) { (this->*fn)(on); });
    }
}

void BusUiController::Slide(DashboardSwitch& s, bool on, const char* onText, const char* offText, bool tweenText) {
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
    Slide(door, on, "OPEN", "CLOSED", false);
    if (auto* b = ActiveBus()) b->MainDoor(on);
}
void BusUiController::OnSwitch2(bool on) {
    Slide(sideDoor, on, "OPEN", "CLOSED", false);
    if (auto* b = ActiveBus()) b->SideDoor(on);
}
void BusUiController::AcSwitch(bool on) {
    Slide(acSwitch, on, "ON", "OFF", true);
    if (auto* b = ActiveBus()) b->FanSystem(on);
    OnACSwitchPress.Invoke(on);
    for (auto& btn : buttons)
        if (btn) btn->interactable = on;
}
void BusUiController::FanSwitch(bool on) {
    Slide(fanSwitch, on, "ON", "OFF", true);
    OnFanSwitchPress.Invoke(on);
    for (auto& btn : fButtons)
        if (btn) btn->interactable = on;
}
void BusUiController::WiperSwitch(bool on) {
    Slide(wiperSwitch, on, "ON", "OFF", true);
    if (auto* b = ActiveBus()) b->WiperSystem(on);
}
void BusUiController::FpsSwitch(bool on) {
    Slide(fpsSwitch, on, "CLASSIC", "MODERN", true);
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

void BusUiController::TabUIMove(bool Off) {
    if (TabUI) tween::Tweens::AnchorPos(TabUI, Off ? Vector2(-257, -277) : Vector2(257, -277), 0.25f);
}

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
