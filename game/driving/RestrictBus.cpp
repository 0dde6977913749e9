#include "game/driving/RestrictBus.h"

#include "engine/physics/Collider.h"
#include "game/driving/GameController.h"
#include "game/driving/PassengerHandler.h"
#include "game/player/GlobalData.h"

namespace game {

using namespace engine;

void RestrictBus::Start() {
    auto mode = GlobalData::GAME_MODE_TYPE;
    if (mode == GameMode::FreeRoaming || mode == GameMode::Mission || terminalId != GlobalData::SELECTED_TERMINAL_ID)
        Object::Destroy(gameObject());
}

void RestrictBus::OnTriggerEnter(Collider* other) {
    CancelInvoke("TurnOffHint");
    if (other->layer() != targetedLayerId || !bus_.Enter(other)) return;
    auto* h = hint.get();
    if (h && h->busStop && h->busStop->busStopType == BusStopType::Source && !h->hintShowingComplete) h->ShowAgain();
}

void RestrictBus::OnTriggerStay(Collider* other) {
    if (other->layer() != targetedLayerId) return;
    if (auto* gc = GameController::instance.get()) gc->insideTerminal = true;
}

void RestrictBus::OnTriggerExit(Collider* other) {
    if (other->layer() != targetedLayerId || !bus_.Exit(other)) return;
    auto* gc = GameController::instance.get();
    if (hint && (!gc || !gc->hasPassenger)) hint->UpdateHintText("go back to pickup point");
    if (gc) gc->insideTerminal = false;
    Invoke("TurnOffHint", 5.f, [this] { TurnOffHint(); });
}

void RestrictBus::TurnOffHint() {
    if (hint) hint->UpdateHintText("");
}

}  // namespace game
