#pragma once
// The stored season-pass record, shared by the season pass, the database gateway and the cache.
#include <string>
#include <vector>

#include "engine/core/Json.h"

namespace game {

// Stored as its integer.
enum class TierState { Locked = 0, Unlocked = 1, Claimed = 2 };

struct SeasonPassConfigForDatabase {
    std::string seasonPassID;
    int currentBadge = 0;
    std::vector<int> freeTiers;     // TierState values
    std::vector<int> premiumTires;  // TierState values
};
CITYBUS_JSON_FIELDS(SeasonPassConfigForDatabase, seasonPassID, currentBadge, freeTiers, premiumTires)

}  // namespace game
