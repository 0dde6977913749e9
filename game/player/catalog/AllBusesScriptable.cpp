#include "game/player/catalog/AllBusesScriptable.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/PlayerPrefs.h"
#include "game/player/Global.h"

namespace game {

std::string FirstNormalBus(const AllBusesScriptable& catalogue) {
    return catalogue.normalBusSO && !catalogue.normalBusSO->buses.empty() ? catalogue.normalBusSO->buses.front().busID
                                                                         : std::string();
}

bool MayDrive(const AllBusesScriptable& catalogue, const std::string& id, bool ownedListsLoaded) {
    bool allowed = false;
    if (catalogue.normalBusSO)
        for (const Bus& bus : catalogue.normalBusSO->buses) allowed = allowed || bus.busID == id;
    if (!allowed && catalogue.premiumBusSO)
        for (const auto& pack : catalogue.premiumBusSO->buses) {
            if (pack.packBus.busID != id) continue;
            allowed = !ownedListsLoaded ||
                      std::any_of(Global::ownedPremiumBuses.begin(), Global::ownedPremiumBuses.end(),
                                  [&](const OwnBus& owned) { return owned.busId == id; });
        }
    return allowed;
}

std::string SelectedBus(const AllBusesScriptable& catalogue, bool ownedListsLoaded) {
    const std::string fallback = FirstNormalBus(catalogue);
    if (!engine::PlayerPrefs::HasKey("bs")) return fallback;
    const std::string id = engine::PlayerPrefs::GetString("bs");  // empty when stored as another type
    const bool allowed = MayDrive(catalogue, id, ownedListsLoaded);
    if (allowed || fallback.empty()) return allowed ? id : fallback;
    engine::Debug::LogWarning("the selected bus \"" + id.substr(0, 64) + "\" is not one the player may drive; " +
                              fallback + " is selected instead");
    engine::PlayerPrefs::SetString("bs", fallback);
    return fallback;
}

}  // namespace game
