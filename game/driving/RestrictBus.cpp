#include "game/driving/RestrictBus.h"

#include "engine/physics/Collider.h"
#include "game/driving/GameController.h"
#include "game/player/GlobalData.h"

namespace game {

using namespace engine;

void RestrictBus::Start() {
    auto mode = GlobalData::GAME_MODE_TYPE;
    if (mode == GameMode::FreeRoaming || mode == GameMode::Mission || terminalId != GlobalData::SELECTED_TERMINAL_ID)
        Object::Destroy(gameObject());
}

void RestrictBus::OnTriggerEnter(Collider* other) {
    if (other->layer() == targetedLayerId) bus_.Enter(other);
}

void RestrictBus::OnTriggerStay(Collider* other) {
    if (other->layer() != targetedLayerId) return;
    if (auto* gc = GameController::instance.get()) gc->insideTerminal = true;
}

void RestrictBus::OnTriggerExit(Collider* other) {
    if (other->layer() != targetedLayerId || !bus_.Exit(other)) return;
    if (auto* gc = GameController::instance.get()) gc->insideTerminal = false;
}

}  // namespace game
