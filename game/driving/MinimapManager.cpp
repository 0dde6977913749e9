#include "game/driving/MinimapManager.h"

#include "engine/media/Camera.h"
#include "game/driving/GameController.h"
#include "game/driving/PassengerHandler.h"
#include "game/player/GlobalData.h"

namespace game {

using namespace engine;

namespace {

minimap::MinimapCamera* CameraOf(Transform* bus) {
    return bus ? bus->gameObject()->GetComponentInChildren<minimap::MinimapCamera>(true) : nullptr;
}

}  // namespace

void MinimapManager::Setup(minimap::MinimapCamera* minimapCamera, Transform* bus) {
    if (minimapCamera) {
        minimapCamera->rotationTarget = cam;
        if (!minimapCamera->followTarget) minimapCamera->followTarget = bus;
        minimapCamera->set_enabled(true);
        if (auto* c = minimapCamera->camera()) c->set_enabled(true);
    }
    if (minimapRenderer) {
        minimapRenderer->minimapCamera = minimapCamera;
        minimapRenderer->set_enabled(true);
    }
    if (routes) routes->startingPoint = bus;
}

void MinimapManager::Setup(minimap::MinimapCamera* minimapCamera, Transform* bus, Transform* destination) {
    Setup(minimapCamera, bus);
    if (!routes) return;
    routes->destinationPoint = destination;
    routes->StartCalculation();
}

void MinimapManager::Setup(Transform* bus) { Setup(CameraOf(bus), bus); }
void MinimapManager::Setup(Transform* bus, Transform* destination) { Setup(CameraOf(bus), bus, destination); }

void MinimapManager::SetDestination() {
    for (auto& t : possiableDestinations)
        if (t && t->gameObject()->name == GlobalData::SELECTED_ROUTE_ID) {
            if (routes) routes->destinationPoint = t;
            return;
        }
}

void MinimapManager::ShowRoutes() {
    auto* gc = GameController::instance.get();
    bool riding = gc && gc->passengerHandler && gc->passengerHandler->InMission();
    if ((GlobalData::GAME_MODE_TYPE == GameMode::Multiplayer || riding) && routes) routes->StartCalculation();
}

void MinimapManager::StopShowingRoutes() {
    if (routes) routes->StopCalculation();
}

void MinimapManager::Helper() {
    if (routes) routes->StartCalculation();
    Debug::Log("route showing");
}

void MinimapManager::AddHighlightItem(minimap::MinimapItem* item) {
    if (minimapRenderer) minimapRenderer->AddHighlightItem(item);
}

void MinimapManager::RemoveHighlightItem(minimap::MinimapItem* item) {
    if (minimapRenderer) minimapRenderer->RemoveHighlightItem(item);
}

}  // namespace game
