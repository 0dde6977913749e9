#include "packages/vehicle/VehicleDouble.h"

#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

namespace vehicle {

void VehicleDouble::Simulate(const VehicleInputs& inputs, float dt) {
    ++steps_;
    // The inputs arrive with the throttle already cut for a stopped engine or an empty tank.
    bool powered = engineRunning() && (fuelTank > 0.f || !useFuelConsumption);
    float want = 0.f;
    if (followInputs) {
        want = inputs.throttle * (reverseGear() ? -maximumReverseSpeed : maximumSpeed);
    } else if (powered && canControl) {
        want = scriptedSpeed;
    }
    engine::Rigidbody* rb = Rigid();
    if (rb) rb->isKinematic = true;
    engine::Transform* t = transform();
    engine::Vector3 forward = t->rotation() * engine::Vector3::forward();
    engine::Vector3 next = t->position() + forward * (want / 3.6f * dt);
    if (rb) {
        rb->MovePosition(next);
    } else {
        t->set_position(next);
    }
    SetSpeeds(want, want < 0.f ? -want : want);
}

}  // namespace vehicle
