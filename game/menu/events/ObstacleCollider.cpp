#include "game/menu/events/ObstacleCollider.h"

#include "engine/physics/Collision.h"
#include "game/menu/events/ParkingCupManager.h"

namespace game {

using namespace engine;

void ObstacleCollider::OnCollisionEnter(const Collision& collision) {
    if (!collision.gameObject || collision.gameObject->layer != 8) return;
    if (Time::time - lastCollisionTime < collisionCooldown) return;
    lastCollisionTime = static_cast<float>(Time::time);
    if (auto* cup = ParkingCupManager::Instance.get()) cup->hitCount += 1;
}

}  // namespace game
