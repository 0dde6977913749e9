#pragma once
// Plays an effect when the bus drives into the volume.
#include "engine/Engine.h"
#include "engine/media/ParticleSystem.h"

namespace game {

class ParticlePlay : public engine::MonoBehaviour {
public:
    engine::Ref<engine::ParticleSystem> particle;
    int playerLayer = 8;

    void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace game
