#pragma once
// The wheels a player sees, posed each frame from the vehicle's wheel states: dropped by the
// suspension from their connection points, turned by the steering and rolled by their spin.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}

namespace vehicle {

class Vehicle;

class WheelVisuals : public engine::MonoBehaviour {
public:
    engine::Ref<Vehicle> vehicle;
    // One per wheel of the vehicle's setup, in its order; children of the vehicle's object.
    std::vector<engine::Ref<engine::Transform>> wheels;

    void LateUpdate() override;
};

}  // namespace vehicle
