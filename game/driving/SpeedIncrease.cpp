#include "game/driving/SpeedIncrease.h"

#include "engine/physics/Collider.h"

namespace game {

using namespace engine;

void SpeedIncrease::OnTriggerEnter(Collider* other) {
    if (!other || !other->gameObject()->CompareTag(VolumeTag)) return;
    if (++inside_[other] > 1) return;
    isPushing = true;
    CancelInvoke("StopPushing");
    Invoke("StopPushing", pushDuration, [this] { StopPushing(); });
}

void SpeedIncrease::OnTriggerExit(Collider* other) {
    auto it = inside_.find(other);
    if (it == inside_.end()) return;
    if (--it->second <= 0) inside_.erase(it);
}

void SpeedIncrease::Update() {
    if (!isPushing) return;
    Transform* t = transform();
    t->set_position(t->position() + t->forward() * (forwardDistance * Time::deltaTime));
}

void SpeedIncrease::StopPushing() { isPushing = false; }

}  // namespace game
