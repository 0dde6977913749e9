#include "packages/vehicle/TouchButton.h"

#include "engine/core/Math.h"
#include "packages/vehicle/VehicleManager.h"

namespace vehicle {

void TouchButton::OnDisable() {
    // A hidden button cannot be held.
    pressing_ = false;
    input_ = 0.f;
}

void TouchButton::Advance(float dt) {
    float rate = useButtonSensitivity ? VehicleManager::UIButtonSensitivity : sensitivity;
    float target = pressing_ ? 1.f : 0.f;
    input_ = rate > 0.f ? engine::Mathf::MoveTowards(input_, target, rate * dt) : target;
}

}  // namespace vehicle
