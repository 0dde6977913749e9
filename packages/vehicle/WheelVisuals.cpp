#include "packages/vehicle/WheelVisuals.h"

#include <algorithm>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "packages/vehicle/Vehicle.h"

namespace vehicle {

void WheelVisuals::LateUpdate() {
    if (!vehicle) return;
    const auto& setup = vehicle->wheels;
    const auto& states = vehicle->wheelStates();
    const std::size_t n = std::min({wheels.size(), setup.size(), states.size()});
    for (std::size_t i = 0; i < n; ++i) {
        engine::Transform* t = wheels[i].get();
        if (!t) continue;
        const WheelState& s = states[i];
        // Before the first step the suspension reads 0: the wheel hangs at its rest length.
        float drop = s.suspensionLength > 0.f ? s.suspensionLength : setup[i].suspensionRestLength;
        t->set_localPosition(setup[i].connection - engine::Vector3::up() * drop);
        t->set_localRotation(engine::Quaternion::Euler(engine::Vector3(0, s.steerDegrees, 0)) *
                             engine::Quaternion::Euler(engine::Vector3(s.spinDegrees, 0, 0)));
    }
}

}  // namespace vehicle
