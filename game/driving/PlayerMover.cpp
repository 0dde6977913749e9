#include "game/driving/PlayerMover.h"

#include "engine/physics/Collider.h"

namespace game {

using namespace engine;

void PlayerMover::OnTriggerEnter(Collider* other) {
    if (other->gameObject()->tag != compareTag || sceneName.empty()) return;
    SceneManager::LoadSceneAsync(sceneName, LoadSceneMode::Additive);
}

}  // namespace game
