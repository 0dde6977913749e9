#include "game/driving/FastTravelTrigger.h"

#include "engine/core/NumberFormat.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/driving/FastTravelController.h"
#include "game/driving/GameController.h"
#include "game/driving/GameTimer.h"
#include "game/driving/GameUIController.h"
#include "game/driving/PassengerHandler.h"
#include "game/driving/SpeedChecker.h"
#include "game/player/GlobalData.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"

namespace game {

using namespace engine;

const FastTravelTrigger::Link* FastTravelTrigger::LinkFor(const std::string& terminalId, const std::string& routeId) {
    for (const Link& l : kLinks)
        if (terminalId == l.terminalId && routeId == l.routeId) return &l;
    return nullptr;
}

void FastTravelTrigger::Awake() { useTrigger = !GlobalData::fastTravel; }

void FastTravelTrigger::HideThings() {
    for (auto& o : thingsToDisable)
        if (o) o->SetActive(false);
}

void FastTravelTrigger::Start() {
    if (GlobalData::fastTravel) {
        HideThings();
        if (auto* gc = GameController::instance.get())
            if (gc->fastTravelController) gc->fastTravelController->Spawn();
    }
    if (LinkFor(GlobalData::SELECTED_TERMINAL_ID, GlobalData::SELECTED_ROUTE_ID)) HideThings();
}

void FastTravelTrigger::OnTriggerEnter(Collider* other) {
    if (!other || other->gameObject()->layer != busLayer || !useTrigger || changing_) return;
    if (GlobalData::GAME_MODE_TYPE != GameMode::Career) return;
    Debug::Log("t: " + GlobalData::SELECTED_TERMINAL_ID + ", r: " + GlobalData::SELECTED_ROUTE_ID);
    const Link* link = LinkFor(GlobalData::SELECTED_TERMINAL_ID, GlobalData::SELECTED_ROUTE_ID);
    if (!link) return;
    // The bus's colliders enter one after another: one journey per bus.
    changing_ = true;
    GlobalData::ResetGlobalData();
    GlobalData::SELECTED_TERMINAL = link->terminal;
    GlobalData::SELECTED_ROUTE = link->route;
    ChangeScene();
}

void FastTravelTrigger::ChangeScene() {
    auto* gc = GameController::instance.get();
    const int t = GlobalData::SELECTED_TERMINAL, r = GlobalData::SELECTED_ROUTE;
    Debug::Log(NumberFormat::Composite("t: {0} r: {1}", t, r));
    if (gc) {
        if (const Route* route = gc->SelectedRoute())
            Debug::Log("changing to: " + gc->terminalData->terminals[static_cast<size_t>(t)].terminalName + " - " +
                       route->routeName);
        if (auto* ui = gc->gameUIController.get()) {
            if (ui->sceneLoadingPanel) ui->sceneLoadingPanel->SetActive(true);
            if (ui->loadingTxt) ui->loadingTxt->text = "Fast traveling";
        }
    }
    GlobalData::DEFAULT_SUBSCENE = subSceneName;
    GlobalData::ADITIONAL_SUBSCENE = subSceneName;
    GlobalData::fastTravelPosition = spawnPos;
    GlobalData::fastTravelRotation = spawnRot;
    GlobalData::fastTravel = true;
    GlobalData::busSpawned = false;
    auto* v = vehicle::VehicleManager::activePlayerVehicle();
    if (v) GlobalData::tempFuelAmmount = v->fuelTank;
    if (gc && gc->gameTimer) GlobalData::BUSTOTALRUNTIME = gc->gameTimer->timeSinceRideStarted;
    if (gc && gc->speedChecker) GlobalData::overSpeedTime = gc->speedChecker->overSpeedDriveTime;
    if (gc && gc->passengerHandler) GlobalData::isInMission = gc->passengerHandler->InMission();
    if (v) v->set_enabled(false);
    if (motherSceneName.empty()) return;
    // The arrival waits for the new road under it before the bus is made.
    GlobalData::loadingInProgress = true;
    SceneManager::LoadSceneAsync(motherSceneName, LoadSceneMode::Single);
}

}  // namespace game
