#include "game/driving/ParticlePlay.h"

#include "engine/physics/Collider.h"

namespace game {

void ParticlePlay::OnTriggerEnter(engine::Collider* other) {
    if (other->layer() == playerLayer && particle) particle->Play();
}

}  // namespace game
