#pragma once
// Turns a finished trip into experience, coins and a bonus: half the route's experience for
// arriving within its travel time, half for staying within the over-speed allowance.
#include <utility>

#include "engine/Engine.h"

namespace game {

struct Route;

class PlayerXPHandler : public engine::MonoBehaviour {
public:
    // Stops the ride clock and marks the popup's two checks.
    int GetXP();
    int GetXpForNoPassenger();
    // (coins, bonus)
    std::pair<int, int> GetEarnedMoney(bool withPassenger);
    static int GetValueFromPercent(int totalAmount, int percentAmount);

    // The tables on their own, for the popup and for checking.
    static int ExperienceFor(int routeXp, bool inTime, bool safe);
    static int QuarterRoundedUp(int value);
    static std::pair<int, int> MoneyFor(int rewardCoinPerTrip, int routeXp, int earnedXp, bool withPassenger,
                                        bool seasonPass);
};

}  // namespace game
