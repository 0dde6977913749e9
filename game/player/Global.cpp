#include "game/player/Global.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "game/player/DataManager.h"

namespace game {

namespace {

bool HasBus(const std::vector<OwnBus>& list, const std::string& busId) {
    return std::any_of(list.begin(), list.end(), [&](const OwnBus& b) { return b.busId == busId; });
}

bool Contains(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

void Global::AddBus(const OwnBus& bus) {
    if (!HasBus(ownedBuses, bus.busId)) ownedBuses.push_back(bus);
}

void Global::AddPremiumBus(const OwnBus& bus) {
    if (!HasBus(ownedPremiumBuses, bus.busId)) ownedPremiumBuses.push_back(bus);
}

void Global::AddItem(const Props& prop, std::vector<Props>& list) {
    bool owned = std::any_of(list.begin(), list.end(), [&](const Props& p) { return p.itemId == prop.itemId; });
    if (!owned) list.push_back(prop);
}

void Global::AddTerminal(const TerminalRouteObject& terminal) { AddTerminal(terminal.id); }

void Global::AddTerminal(const std::string& terminalId) {
    if (Contains(ownedTerminals, terminalId)) {
        engine::Debug::Log("Terminal Already Exists");
        return;
    }
    ownedTerminals.push_back(terminalId);
}

void Global::AddRoute(const std::string& terminal, const TerminalRouteObject& route) { AddRoute(terminal, route.id); }

void Global::AddRoute(const std::string& terminal, const std::string& route) {
    auto it = std::find_if(ownedRoutes.begin(), ownedRoutes.end(),
                           [&](const RouteObject& r) { return r.terminalId == terminal; });
    if (it == ownedRoutes.end()) {
        ownedRoutes.push_back(RouteObject{terminal, {route}});
        return;
    }
    if (Contains(it->routes, route)) {
        engine::Debug::Log("Route Already Exists");
        return;
    }
    it->routes.push_back(route);
}

bool Global::TermninalExists(const std::string&) { return true; }

bool Global::RouteExists(const std::string&, const std::string& route) { return Contains(ownedTerminals, route); }

void Global::ResetData() {
    hasSeasonPass = false;
    zarvoUser.reset();
    user.reset();
    statistics.reset();
    coins = 0;
    multiplayerTicket = 0;
    ownedPaints.clear();
    ownedBumpers.clear();
    ownedHorns.clear();
    ownedRoutes.clear();
    ownedBuses.clear();
    ownedLights.clear();
    ownedCharms.clear();
    ownedPremiumBuses.clear();
    ownedShield.clear();
    ownedSteering.clear();
    ownedWheels.clear();
    ownedFuels.clear();
    ownedTerminals.clear();
    if (DataManager* cache = DataManager::self) cache->DeleteData();
}

}  // namespace game
