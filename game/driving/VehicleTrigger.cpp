#include "game/driving/VehicleTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace game {

const engine::Object* VehicleTrigger::VehicleOf(const engine::Collider* other) {
    if (!other) return nullptr;
    if (auto* rb = other->attachedRigidbody()) return rb->gameObject();
    return other->transform()->root()->gameObject();
}

bool VehicleTrigger::Enter(const engine::Collider* other) {
    const engine::Object* v = VehicleOf(other);
    if (!v) return false;
    return ++inside_[v] == 1;
}

bool VehicleTrigger::Exit(const engine::Collider* other) {
    const engine::Object* v = VehicleOf(other);
    auto it = inside_.find(v);
    if (it == inside_.end()) return false;
    if (--it->second > 0) return false;
    inside_.erase(it);
    return true;
}

}  // namespace game
