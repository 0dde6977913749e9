#include "game/multiplayer/MultiplayerTrigger.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/driving/BusController.h"
#include "game/multiplayer/RacerPositionController.h"
#include "game/player/GlobalData.h"
#include "packages/vehicle/Vehicle.h"

namespace game {

using namespace engine;

void MultiplayerTrigger::Start() {
    if (GlobalData::GAME_MODE_TYPE != GameMode::Multiplayer) {
        Object::Destroy(gameObject());
        return;
    }
    if (terminalId == GlobalData::SELECTED_TERMINAL_ID) gameObject()->SetActive(false);
}

void MultiplayerTrigger::OnTriggerEnter(Collider* other) {
    if (!other || other->layer() != 8) return;
    Rigidbody* rb = other->attachedRigidbody();
    GameObject* bus = rb ? rb->gameObject() : other->gameObject();
    auto* v = bus->GetComponent<vehicle::Vehicle>();
    if (!v) v = bus->GetComponentInParent<vehicle::Vehicle>();
    if (v) {
        v->KillEngine();
        v->canControl = false;
        if (auto* body = v->GetComponent<Rigidbody>()) body->set_velocity(Vector3());
    }
    if (RacerPositionController::instance && RacerPositionController::instance->finished) return;
    BusController* controller = v ? v->GetComponent<BusController>() : bus->GetComponent<BusController>();
    if (controller) controller->CompleteJourneyRPC();
    if (RacerPositionController::instance) RacerPositionController::instance->FinishRace();
}

}  // namespace game
