#pragma once
// A vehicle for tests that need a bus without driving physics: it moves its body straight along
// its forward axis at the speed it is told (kinematic, so triggers still see it), and keeps every
// rule of the real vehicle (engine, `canControl`, fuel use, registration, reversing event).
#include "packages/vehicle/Vehicle.h"

namespace vehicle {

class VehicleDouble : public Vehicle {
public:
    // km/h the test asks for; negative drives backwards. Honoured only while the engine runs
    // and the tank is not empty; then throttle inputs use fuel as usual.
    float scriptedSpeed = 0.f;
    // Follows the driver's inputs instead: speed = throttle x maximumSpeed (brake reverses).
    bool followInputs = false;

    int steps() const { return steps_; }

protected:
    void Simulate(const VehicleInputs& inputs, float dt) override;

private:
    int steps_ = 0;
};

}  // namespace vehicle
