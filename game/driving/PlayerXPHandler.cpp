#include "game/driving/PlayerXPHandler.h"

#include <cmath>

#include "game/driving/GameController.h"
#include "game/driving/GameTimer.h"
#include "game/driving/GameUIController.h"
#include "game/driving/SpeedChecker.h"
#include "game/player/Global.h"

namespace game {

int PlayerXPHandler::ExperienceFor(int routeXp, bool inTime, bool safe) {
    float xp = static_cast<float>(routeXp);
    float result = (inTime ? xp * 0.5f : 0.f) + (safe ? xp * 0.5f : 0.f);
    return static_cast<int>(result);
}

int PlayerXPHandler::QuarterRoundedUp(int value) {
    return static_cast<int>(std::ceil(static_cast<float>(value) * 0.25f));
}

int PlayerXPHandler::GetValueFromPercent(int totalAmount, int percentAmount) {
    return static_cast<int>(static_cast<float>(totalAmount) * static_cast<float>(percentAmount) / 100.f);
}

std::pair<int, int> PlayerXPHandler::MoneyFor(int rewardCoinPerTrip, int routeXp, int earnedXp, bool withPassenger,
                                              bool seasonPass) {
    int coins = withPassenger ? rewardCoinPerTrip : QuarterRoundedUp(rewardCoinPerTrip);
    int p = seasonPass ? 50 : 25;
    int a = GetValueFromPercent(coins, p);
    int b = GetValueFromPercent(earnedXp, routeXp);
    int bonus = GetValueFromPercent(a, b);
    return {coins, bonus};
}

int PlayerXPHandler::GetXP() {
    auto* gc = GameController::instance.get();
    if (!gc) return 0;
    const Route* route = gc->SelectedRoute();
    float ride = gc->gameTimer ? gc->gameTimer->StopGameTimer() : 0.f;
    int travelTime = route ? route->travelTime : 0;
    bool inTime = ride < static_cast<float>(travelTime);
    bool safe = gc->speedChecker ? gc->speedChecker->IsSafeDrive() : true;
    if (auto* ui = gc->gameUIController.get()) ui->ShowTripChecks(inTime, safe);
    return ExperienceFor(route ? route->xp : 0, inTime, safe);
}

int PlayerXPHandler::GetXpForNoPassenger() { return QuarterRoundedUp(GetXP()); }

std::pair<int, int> PlayerXPHandler::GetEarnedMoney(bool withPassenger) {
    auto* gc = GameController::instance.get();
    const Route* route = gc ? gc->SelectedRoute() : nullptr;
    if (!route) return {0, 0};
    int earned = withPassenger ? GetXP() : GetXpForNoPassenger();
    return MoneyFor(route->rewardCoinPerTrip, route->xp, earned, withPassenger, Global::hasSeasonPass);
}

}  // namespace game
