#include "game/driving/FastTravelController.h"

#include "game/driving/GameController.h"
#include "game/driving/GameTimer.h"
#include "game/driving/GameUIController.h"
#include "game/driving/MinimapManager.h"
#include "game/driving/PlayerSpawner.h"
#include "game/driving/SpeedChecker.h"
#include "game/driving/TabUI.h"
#include "game/player/GlobalData.h"
#include "game/shared/LoadingScreen.h"
#include "game/shared/Waiter.h"
#include "packages/vehicle/MobileControls.h"
#include "packages/vehicle/SteeringWheel.h"
#include "packages/vehicle/Vehicle.h"

namespace game {

using namespace engine;

void FastTravelController::Awake() {
    if (auto* gc = GameController::instance.get()) gc->fastTravelController = this;
}

void FastTravelController::Spawn() {
    busList = allBuses ? PlayerSpawner::DrivableBuses(*allBuses) : std::vector<Bus>{};
    std::string id;
    if (PlayerPrefs::HasKey("bs")) {
        id = PlayerPrefs::GetString("bs");
    } else if (allBuses && allBuses->normalBusSO && !allBuses->normalBusSO->buses.empty()) {
        id = allBuses->normalBusSO->buses.front().busID;
        PlayerPrefs::SetString("bs", id);
    }
    SpawnPlayer(id);
}

void FastTravelController::SpawnPlayer(const std::string& id) { StartCoroutine(InstantiatePlayer(id)); }

Routine FastTravelController::InstantiatePlayer(std::string id) {
    if (GlobalData::busSpawned) co_return;
    while (GlobalData::loadingInProgress) {
        co_await WaitForSeconds(1.f);
        Debug::Log("waiting for scene to load so that bus can spawn");
    }
    const Bus* chosen = PlayerSpawner::BusWithId(busList, id);
    auto* gc = GameController::instance.get();
    if (chosen && GlobalData::GAME_MODE_TYPE == GameMode::Career && chosen->offlineBusPrefab) {
        bus = Instantiate(chosen->offlineBusPrefab, GlobalData::fastTravelPosition,
                          Quaternion::Euler(GlobalData::fastTravelRotation));
        GlobalData::fastTravel = false;
        Debug::Log("bus spawned in career mode");
    }
    if (chosen && bus) {
        const float fuel = GlobalData::tempFuelAmmount, rideTime = GlobalData::BUSTOTALRUNTIME;
        const int overSpeed = GlobalData::overSpeedTime;
        PlayerSpawner::WireBus(bus, *chosen, gc, nullptr, false);
        auto* v = bus->GetComponent<vehicle::Vehicle>();
        if (v) v->fuelTank = fuel;
        GlobalData::busSpawned = true;
        if (gc) {
            if (gc->gameTimer) gc->gameTimer->timeSinceRideStarted = rideTime;
            if (gc->speedChecker) gc->speedChecker->overSpeedDriveTime = overSpeed;
        }
        // The new bus's accessories and the speed checker start in the next frame and would put a
        // fresh tank and a clean record in place of what the trip brought: set them again after.
        co_await WaitForNextFrame{};
        co_await WaitForEndOfFrame{};
        if (v && bus) v->fuelTank = fuel;
        if (gc && gc->speedChecker) gc->speedChecker->overSpeedDriveTime = overSpeed;
        if (gc && gc->gameTimer) gc->gameTimer->timeSinceRideStarted = rideTime;
    }
    Ref<GameController> hub(gc);
    Waiter::Wait(2.f, [hub] {
        if (hub && hub->gameUIController && hub->gameUIController->sceneLoadingPanel)
            hub->gameUIController->sceneLoadingPanel->SetActive(false);
        if (LoadingScreen::instance) LoadingScreen::instance->Hide();
    });
}

}  // namespace game
