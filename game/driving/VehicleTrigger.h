#pragma once
// A bus is several colliders (body, bumpers, wheels' housings) on one body. Trigger volumes that
// act on "the bus" count the colliders of each vehicle so the bus enters with its first collider
// and leaves with its last, instead of once per collider.
#include <map>

#include "engine/core/Object.h"

namespace engine {
class Collider;
}

namespace game {

class VehicleTrigger {
public:
    // The vehicle a collider belongs to: its attached body's object, else its own root.
    static const engine::Object* VehicleOf(const engine::Collider* other);

    // True when `other` is the first collider of its vehicle inside.
    bool Enter(const engine::Collider* other);
    // True when `other` was the last collider of its vehicle inside.
    bool Exit(const engine::Collider* other);
    bool AnyInside() const { return !inside_.empty(); }
    void Clear() { inside_.clear(); }

private:
    std::map<const engine::Object*, int> inside_;
};

}  // namespace game
