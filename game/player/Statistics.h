#pragma once
#include "engine/core/Json.h"

namespace game {

struct Statistics {
    int level = 0;
    int totalXP = 0;
    float travelledDistance = 0;  // km
    int totalBusOwned = 0;
    int totalMatchesMP = 0;
    int totalMatchesWin = 0;
    float matchWinRate = 0;  // percent
    int totalMatchesPlayed = 0;
};
CITYBUS_JSON_FIELDS(Statistics, level, totalXP, travelledDistance, totalBusOwned, totalMatchesMP, totalMatchesWin,
                    matchWinRate, totalMatchesPlayed)

}  // namespace game
