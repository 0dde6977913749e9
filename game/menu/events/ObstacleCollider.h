#pragma once
// An obstacle of the parking cup: a knock by the player's bus counts as a hit, once per
// cooldown, so one scrape along it is not counted on every contact.
#include "engine/Engine.h"

namespace game {

class ObstacleCollider : public engine::MonoBehaviour {
public:
    float collisionCooldown = 1.f;
    float lastCollisionTime = -1e9f;

    void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace game
