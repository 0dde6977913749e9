#pragma once
// The mobile controls panel: turns the on-screen controls of the chosen control mode into the
// active player vehicle's inputs each frame.
// - touch screen: gas and brake buttons, left and right buttons (or the joystick while held)
// - tilt: the same pedals, steering from `tilt` times the tilt sensitivity
// - steering wheel: the same pedals, steering from the wheel
// The window front end and the headless input script set `tilt` and press the buttons as a
// finger would; the autopilot does the same.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "packages/vehicle/VehicleInputs.h"
#include "packages/vehicle/VehicleManager.h"

namespace vehicle {

class TouchButton;
class SteeringWheel;
class Joystick;

class MobileControls : public engine::MonoBehaviour {
public:
    engine::Ref<TouchButton> gasButton, brakeButton, leftButton, rightButton, handbrakeButton;
    engine::Ref<SteeringWheel> steeringWheel;
    engine::Ref<Joystick> joystick;

    // The device's sideways tilt: -1 fully left .. 1 fully right.
    float tilt = 0.f;

    // The inputs the controls give this frame (also with no vehicle to drive).
    const VehicleInputs& inputs() const { return inputs_; }

    // Reads the controls and hands the inputs to the active player vehicle. Runs every frame;
    // callers that change a control may run it at once.
    void Refresh(float dt);

    void Update() override;
    void OnDisable() override;

private:
    void ShowControlsFor(MobileController mode);
    VehicleInputs inputs_;
    int shownMode_ = -1;
};

}  // namespace vehicle
