#pragma once
#include <memory>
#include <string>

#include "game/player/catalog/BusData.h"
#include "game/player/catalog/PremiumBusData.h"

namespace game {

struct AllBusesScriptable {
    std::shared_ptr<BusData> normalBusSO;
    std::shared_ptr<PremiumBusData> premiumBusSO;
};

// The selected bus, preference "bs", as far as the player may have it: a catalogue bus, and a
// premium one only when owned (asked when `ownedListsLoaded`, else it counts as owned). Any other
// selection, an edited or stale preference, falls back to the catalogue's first normal bus,
// which is written back and logged. Empty when the catalogue has no normal bus.
std::string SelectedBus(const AllBusesScriptable& catalogue, bool ownedListsLoaded);
// Whether `id` names a bus the player may drive, by the rules above.
bool MayDrive(const AllBusesScriptable& catalogue, const std::string& id, bool ownedListsLoaded);
// The catalogue's first normal bus; empty when it has none.
std::string FirstNormalBus(const AllBusesScriptable& catalogue);

}  // namespace game
