#include "game/driving/SeasonalEventTravelTrigger.h"

#include "engine/physics/Collider.h"
#include "game/menu/SeasonalEventsManager.h"
#include "game/player/GlobalData.h"

namespace game {

using namespace engine;

void SeasonalEventTravelTrigger::Awake() {
    if (GlobalData::GAME_MODE_TYPE != GameMode::Mission) {
        Object::Destroy(this);
        return;
    }
    gameObject()->SetActive(eventIndex == GlobalData::missionIndex);
}

void SeasonalEventTravelTrigger::OnTriggerEnter(Collider* other) {
    if (other->layer() != playerBusLayer || !bus_.Enter(other)) return;
    // Driving out and in again is the same trip.
    if (counted_) return;
    counted_ = true;
    if (SeasonalEventsManager::self) SeasonalEventsManager::self->EnteredInEndPoint(eventIndex);
}

void SeasonalEventTravelTrigger::OnTriggerExit(Collider* other) {
    if (other->layer() == playerBusLayer) bus_.Exit(other);
}

}  // namespace game
