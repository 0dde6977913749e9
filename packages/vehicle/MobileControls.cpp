#include "packages/vehicle/MobileControls.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "packages/vehicle/Joystick.h"
#include "packages/vehicle/SteeringWheel.h"
#include "packages/vehicle/TouchButton.h"
#include "packages/vehicle/Vehicle.h"

namespace vehicle {

namespace {

float Held(const engine::Ref<TouchButton>& b) { return b.get() ? b->input() : 0.f; }

void Show(engine::Component* c, bool on) {
    if (c && c->gameObject()->activeSelf() != on) c->gameObject()->SetActive(on);
}

}  // namespace

void MobileControls::ShowControlsFor(MobileController mode) {
    if (shownMode_ == static_cast<int>(mode)) return;
    shownMode_ = static_cast<int>(mode);
    bool buttons = mode == MobileController::TouchScreen;
    Show(leftButton.get(), buttons);
    Show(rightButton.get(), buttons);
    Show(steeringWheel.get(), mode == MobileController::SteeringWheel);
}

void MobileControls::Refresh(float dt) {
    VehicleManager::Hook();
    MobileController mode = VehicleManager::mobileController;
    ShowControlsFor(mode);
    for (TouchButton* b : {gasButton.get(), brakeButton.get(), leftButton.get(), rightButton.get(), handbrakeButton.get()})
        if (b) b->Advance(dt);
    if (SteeringWheel* w = steeringWheel.get()) w->Advance(dt);

    VehicleInputs in;
    in.throttle = Held(gasButton);
    in.brake = Held(brakeButton);
    in.handbrake = Held(handbrakeButton);
    switch (mode) {
        case MobileController::TouchScreen:
            if (Joystick* j = joystick.get(); j && j->held()) {
                in.steer = j->inputHorizontal();
                if (j->inputVertical() > 0.f) in.throttle = std::max(in.throttle, j->inputVertical());
                if (j->inputVertical() < 0.f) in.brake = std::max(in.brake, -j->inputVertical());
            } else {
                in.steer = Held(rightButton) - Held(leftButton);
            }
            break;
        case MobileController::Gyro:
            in.steer = tilt * VehicleManager::gyroSensitivity;
            break;
        case MobileController::SteeringWheel:
            in.steer = steeringWheel.get() ? steeringWheel->input() : 0.f;
            break;
    }
    in.steer = engine::Mathf::Clamp(in.steer, -1.f, 1.f);
    inputs_ = in;
    if (Vehicle* v = VehicleManager::activePlayerVehicle()) v->inputs = in;
}

void MobileControls::Update() { Refresh(engine::Time::deltaTime); }

void MobileControls::OnDisable() {
    inputs_ = {};
    if (Vehicle* v = VehicleManager::activePlayerVehicle()) v->inputs = {};
}

}  // namespace vehicle
