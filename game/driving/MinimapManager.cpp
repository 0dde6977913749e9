#include "game/driving/MinimapManager.h"

#include "game/driving/GameController.h"
#include "game/driving/PassengerHandler.h"
#include "game/player/GlobalData.h"

namespace game {

using namespace engine;

void MinimapManager::Setup(Transform* bus) {
    startingPoint = bus;
    following = true;
}

void MinimapManager::Setup(Transform* bus, Transform* destination) {
    Setup(bus);
    destinationPoint = destination;
    routeShown = true;
}

void MinimapManager::SetDestination() {
    for (auto& t : possiableDestinations)
        if (t && t->gameObject()->name == GlobalData::SELECTED_ROUTE_ID) {
            destinationPoint = t;
            return;
        }
}

void MinimapManager::ShowRoutes() {
    auto* gc = GameController::instance.get();
    bool riding = gc && gc->passengerHandler && gc->passengerHandler->InMission();
    if (GlobalData::GAME_MODE_TYPE == GameMode::Multiplayer || riding) routeShown = true;
}

void MinimapManager::StopShowingRoutes() { routeShown = false; }

void MinimapManager::Helper() {
    routeShown = true;
    Debug::Log("route showing");
}

}  // namespace game
