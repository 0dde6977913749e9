#pragma once
// A volume that takes traffic cars off the road: a car driving in is switched off (the spawner
// places it again elsewhere).
#include "engine/Engine.h"

namespace game {

class DeactivateTraffic : public engine::MonoBehaviour {
public:
    void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace game
