#include "game/driving/PlayerSpawner.h"

#include "game/ads/AdManager.h"
#include "game/driving/GameController.h"
#include "game/driving/GameSaveLoad.h"
#include "game/driving/GameUIController.h"
#include "game/driving/MinimapManager.h"
#include "game/driving/SpeedChecker.h"
#include "game/driving/TabUI.h"
#include "game/player/BackendController.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "game/shared/LoadingScreen.h"
#include "game/shared/Waiter.h"
#include "packages/vehicle/MobileControls.h"
#include "packages/vehicle/SteeringWheel.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"

namespace game {

using namespace engine;

std::vector<Bus> PlayerSpawner::DrivableBuses(const AllBusesScriptable& all) {
    std::vector<Bus> list;
    if (all.normalBusSO) list = all.normalBusSO->buses;
    if (all.premiumBusSO)
        for (const auto& pack : all.premiumBusSO->buses) list.push_back(pack.packBus);
    return list;
}

int PlayerSpawner::SpeedLimitFor(float topSpeed) { return static_cast<int>(topSpeed * 0.8f); }

const Bus* PlayerSpawner::BusWithId(const std::vector<Bus>& list, const std::string& busId) {
    for (const Bus& b : list)
        if (b.busID == busId) return &b;
    return nullptr;
}

void PlayerSpawner::WireBus(GameObject* bus, const Bus& chosen, GameController* gc, Transform* destination,
                            bool showRoutes) {
    if (auto* v = bus->GetComponent<vehicle::Vehicle>()) {
        v->KillEngine();
        v->canControl = false;
    }
    if (!gc) return;
    if (gc->speedChecker) gc->speedChecker->maximumSpeedLimit = SpeedLimitFor(chosen.topSpeed);
    Ref<GameController> hub(gc);
    Waiter::WaitEndOfFrame(1, [hub] {
        if (!hub) return;
        if (hub->tabUI) hub->tabUI->set_enabled(true);
        if (hub->speedChecker) hub->speedChecker->set_enabled(true);
    }, gc);
    if (gc->carUiMobileBtns && gc->carUiMobileBtns->steeringWheel) gc->carUiMobileBtns->steeringWheel->Init();
    if (auto* mm = gc->minimapManager.get()) {
        if (destination)
            mm->Setup(bus->transform(), destination);
        else
            mm->Setup(bus->transform());
        if (showRoutes) mm->ShowRoutes();
    }
}

namespace {

// The preference "bs", or the first normal bus written to it.
std::string SelectedBusId(const std::shared_ptr<AllBusesScriptable>& allBuses) {
    std::string id;
    if (allBuses) {
        const bool chosen = PlayerPrefs::HasKey("bs");
        id = SelectedBus(*allBuses, true);
        if (!chosen && !id.empty()) PlayerPrefs::SetString("bs", id);
    } else {
        id = PlayerPrefs::GetString("bs");
    }
    return id;
}

}  // namespace

void PlayerSpawner::Start() {
    if (GlobalData::fastTravel) return;
    busList = allBuses ? DrivableBuses(*allBuses) : std::vector<Bus>{};
    SpawnPlayer(SelectedBusId(allBuses));
}

void PlayerSpawner::SpawnPlayer(const std::string& id) { StartCoroutine(InstantiatePlayer(id)); }

void PlayerSpawner::ShowInterstitial() {
    if (AdManager::instance) AdManager::instance->ShowGoogleInterstitialAd();
}

Routine PlayerSpawner::InstantiatePlayer(std::string id) {
    if (exclusiveScene) co_await WaitForSeconds(1.f);
    if (GlobalData::busSpawned) {
        Debug::Log("Bus already spawned");
        co_return;
    }
    while (GlobalData::loadingInProgress) co_await WaitForSeconds(1.f);

    auto* save = GameSaveLoad::self.get();
    bool continued = save && save->HasSavedData && save->LoadedData;
    std::string busId = continued ? save->LoadedData->busID : id;
    // The saved ride's bus was owned when the ride was read; one the catalogue does not have
    // (any more) would spawn nothing, so the ride goes on in the first normal bus.
    if (continued && allBuses && !MayDrive(*allBuses, busId, true)) {
        const std::string fallback = FirstNormalBus(*allBuses);
        Debug::LogWarning("the saved ride's bus \"" + busId.substr(0, 64) + "\" is not one the player may drive; " +
                          fallback + " is driven instead");
        busId = fallback;
    }
    GameMode mode = GlobalData::GAME_MODE_TYPE;
    if (mode == GameMode::Mission) busId = SpawnForwardCalls::missionRewardBus(GlobalData::missionIndex);
    if (mode == GameMode::Other) busId = SpawnForwardCalls::otherEventBus();

    const Bus* chosen = BusWithId(busList, busId);
    auto* gc = GameController::instance.get();
    if (!chosen) Debug::LogWarning("no drivable bus has the id \"" + busId + "\"");
    if (chosen && gc) {
        Transform* pose = playerSpawnPoint.get();
        if (mode == GameMode::Mission) {
            int i = GlobalData::missionIndex;
            bool has = i >= 0 && i < static_cast<int>(gc->seasonalEventSpawnPos.size()) &&
                       gc->seasonalEventSpawnPos[static_cast<size_t>(i)];
            // A mission the scene has no start pose for still gets its bus, at the spawn point.
            if (has)
                pose = gc->seasonalEventSpawnPos[static_cast<size_t>(i)].get();
            else
                Debug::LogWarning("no start pose for mission " + std::to_string(i) + "; spawning at the spawn point");
        }
        if (mode == GameMode::Multiplayer) {
            GlobalData::busSpawned = true;
            bus = SpawnForwardCalls::raceSpawn(spawnPointsMP);
            if (Global::statistics) Global::statistics->totalMatchesMP += 1;
            if (auto* backend = BackendController::instance.get())
                backend->StoreStatistics(Global::zarvoUser ? Global::zarvoUser->UID : "", Global::statistics);
        } else if ((pose || continued) && chosen->offlineBusPrefab) {
            Vector3 p = pose ? pose->position() : Vector3();
            Quaternion q = pose ? pose->rotation() : Quaternion();
            if (mode == GameMode::Career && continued) {
                const auto& d = *save->LoadedData;
                p = Vector3(d.busPosX, d.busPosY, d.busPosZ);
                q = Quaternion::Euler(Vector3(d.busRotX, d.busRotY, d.busRotZ));
            }
            if (mode == GameMode::Career) Debug::Log("Bus spown position " + std::to_string(p.x) + ", " +
                                                     std::to_string(p.y) + ", " + std::to_string(p.z));
            GlobalData::busSpawned = true;
            bus = Instantiate(chosen->offlineBusPrefab, p, q);
        }
        if (bus || mode == GameMode::Multiplayer) {
            if (auto* backend = BackendController::instance.get(); backend && backend->Analytics)
                backend->Analytics->SendEvent("Game_Mode", ToString(mode));
        }
        if (bus) {
            Transform* destination = nullptr;
            if (mode == GameMode::Mission) {
                int i = GlobalData::missionIndex;
                if (i >= 0 && i < static_cast<int>(gc->seasonalEventEndPos.size()))
                    destination = gc->seasonalEventEndPos[static_cast<size_t>(i)].get();
            }
            WireBus(bus, *chosen, gc, destination, mode == GameMode::Multiplayer);
        }
    }
    if (continued && mode == GameMode::Career && bus) {
        co_await WaitForEndOfFrame{};
        if (auto* v = vehicle::VehicleManager::activePlayerVehicle()) {
            v->fuelTank = save->LoadedData->busFuel;
            v->transform()->SetPositionAndRotation(save->busPos, save->busRot);
        }
        Debug::Log("game has loaded from saved files");
    }
    Ref<GameController> hub(gc);
    Waiter::Wait(2.f, [hub] {
        if (hub && hub->gameUIController && hub->gameUIController->sceneLoadingPanel)
            hub->gameUIController->sceneLoadingPanel->SetActive(false);
        if (LoadingScreen::instance) LoadingScreen::instance->Hide();
    });
    if (!Global::hasSeasonPass) Invoke("ShowInterstitial", 2.f, [this] { ShowInterstitial(); });
    finished_ = true;
}

// ---------------------------------------------------------------- second spawner

void LoadHelper::SpawnPlayer() {
    busList = allBuses ? PlayerSpawner::DrivableBuses(*allBuses) : std::vector<Bus>{};
    StartCoroutine(InstantiatePlayer(SelectedBusId(allBuses)));
}

void LoadHelper::ShowInterstitial() {
    if (AdManager::instance) AdManager::instance->ShowGoogleInterstitialAd();
}

Routine LoadHelper::InstantiatePlayer(std::string id) {
    const Bus* chosen = PlayerSpawner::BusWithId(busList, id);
    auto* save = GameSaveLoad::self.get();
    if (!GlobalData::busSpawned && chosen && chosen->offlineBusPrefab) {
        Vector3 p = save ? save->busPos : Vector3();
        Quaternion q = save ? save->busRot : Quaternion();
        bus = Instantiate(chosen->offlineBusPrefab, p, q);
        PlayerSpawner::WireBus(bus, *chosen, GameController::instance.get(), nullptr, false);
        if (save && save->HasSavedData && save->LoadedData)
            if (auto* v = bus->GetComponent<vehicle::Vehicle>()) v->fuelTank = save->LoadedData->busFuel;
    }
    co_await WaitForEndOfFrame{};
    GlobalData::busSpawned = true;
    auto* gc = GameController::instance.get();
    if (gc && gc->gameUIController && gc->gameUIController->sceneLoadingPanel)
        gc->gameUIController->sceneLoadingPanel->SetActive(false);
    if (LoadingScreen::instance) LoadingScreen::instance->Hide();
    if (!Global::hasSeasonPass) Invoke("ShowInterstitial", 2.f, [this] { ShowInterstitial(); });
}

}  // namespace game
