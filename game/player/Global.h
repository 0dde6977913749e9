#pragma once
// The signed-in player for the whole run: account, profile, balances and everything owned.
// A record that may be absent (never loaded, or cleared at log-out) is a std::optional; texts
// use the empty text for "not set".
#include <optional>
#include <string>
#include <vector>

#include "game/player/OwnBus.h"
#include "game/player/Props.h"
#include "game/player/RouteObject.h"
#include "game/player/Statistics.h"
#include "game/player/TerminalRouteObject.h"
#include "game/player/UserData.h"
#include "game/player/ZarvoUser.h"

namespace game {

// What FuelInPercentage needs of the vehicle package's bus.
template <class Vehicle>
concept FuelTankVehicle = requires(const Vehicle& v) {
    static_cast<float>(v.fuelTank);
    static_cast<float>(v.fuelTankCapacity);
};

class Global {
public:
    Global() = delete;

    static inline std::optional<ZarvoUser> zarvoUser = ZarvoUser{};
    static inline std::optional<UserData> user;
    static inline std::optional<Statistics> statistics = Statistics{};
    static inline float coins = 0;
    static inline int multiplayerTicket = 0;
    static inline int dailySpin = 0;
    static inline std::vector<OwnBus> ownedBuses;
    static inline std::vector<OwnBus> ownedPremiumBuses;
    static inline std::vector<Props> ownedPaints;
    static inline std::vector<Props> ownedSteering;
    static inline std::vector<Props> ownedWheels;
    static inline std::vector<Props> ownedHorns;
    static inline std::vector<Props> ownedLights;
    static inline std::vector<Props> ownedCharms;
    static inline std::vector<Props> ownedBumpers;
    static inline std::vector<Props> ownedShield;
    static inline std::vector<Props> ownedFuels;
    // Terminal ids and unlocked route ids share this list.
    static inline std::vector<std::string> ownedTerminals;
    static inline std::vector<RouteObject> ownedRoutes;
    static inline std::string seasonPassExpireDate;  // "dd/MM/yyyy"
    static inline bool hasSeasonPass = false;
    static inline bool customAdsEnabled = true;

    // Each add keeps the first entry with a given key: the cache and the backend may both
    // deliver the same record.
    static void AddBus(const OwnBus& bus);
    static void AddPremiumBus(const OwnBus& bus);
    static void AddItem(const Props& prop, std::vector<Props>& list);
    static void AddTerminal(const TerminalRouteObject& terminal);
    static void AddTerminal(const std::string& terminalId);
    static void AddRoute(const std::string& terminal, const TerminalRouteObject& route);
    static void AddRoute(const std::string& terminal, const std::string& route);

    // Terminals need no purchase.
    static bool TermninalExists(const std::string& terminal);
    // Route ownership lives in ownedTerminals; the terminal is not consulted.
    static bool RouteExists(const std::string& terminal, const std::string& route);

    template <FuelTankVehicle Vehicle>
    static float FuelInPercentage(const Vehicle& bus) {
        return static_cast<float>(bus.fuelTank) / static_cast<float>(bus.fuelTankCapacity) * 100.f;
    }

    // Log-out: forgets the player and deletes the local cache.
    static void ResetData();
};

}  // namespace game
