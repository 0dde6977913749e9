#include "game/menu/MenuBusSpawner.h"

#include "game/menu/MenuHooks.h"
#include "game/menu/SpiningManager.h"
#include "game/player/DataManager.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"

namespace game {

using namespace engine;

std::vector<Bus> AllBuses(const AllBusesScriptable& catalogue) {
    std::vector<Bus> all;
    if (catalogue.normalBusSO) all = catalogue.normalBusSO->buses;
    if (catalogue.premiumBusSO)
        for (const auto& pack : catalogue.premiumBusSO->buses) all.push_back(pack.packBus);
    return all;
}

void MenuBusSpawner::SpawnBus() {
    if (spawnedBus) Object::Destroy(spawnedBus.get());
    spawnedBus = nullptr;
    busList = allBuses ? AllBuses(*allBuses) : std::vector<Bus>{};
    std::string fallback =
        allBuses && allBuses->normalBusSO && !allBuses->normalBusSO->buses.empty() ? allBuses->normalBusSO->buses[0].busID : "";
    if (!PlayerPrefs::HasKey("bs")) PlayerPrefs::SetString("bs", fallback);
    // The owned lists may still be loading here: the drive checks ownership.
    std::string id = allBuses ? SelectedBus(*allBuses, false) : PlayerPrefs::GetString("bs", fallback);
    GlobalData::selectedBus = id;
    for (const Bus& bus : busList) {
        if (bus.busID != id) continue;
        if (bus.showBusPrefab) {
            spawnedBus = Instantiate(bus.showBusPrefab, busHolder.get());
        }
        GlobalData::BUSACCELERATION = bus.acceleration;
        if (Global::hasSeasonPass) GlobalData::UpdateBusCustomSkins();
        MenuHooks::Call(MenuHooks::initSkins);
        break;
    }
    if (DataManager::self) DataManager::self->FetchData();
    // The player's records are in by now: the wheel may look at the day's free spin.
    for (auto* wheel : FindObjectsOfType<SpiningManager>()) wheel->PlayerLoaded();
}

}  // namespace game
