#pragma once
#include <optional>
#include <string>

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

// A new player's record, written over what was there: level 1 with 1 XP and the one bus they
// start with, no distance, no races or wins (the count of matches played is left as it is).
inline void StartAfresh(Statistics& s) {
    s.level = 1;
    s.totalXP = 1;
    s.totalBusOwned = 1;
    s.travelledDistance = 0;
    s.totalMatchesMP = 0;
    s.totalMatchesWin = 0;
    s.matchWinRate = 0;
}

// A stored statistics record as the database answers it: an object with a numeric "level" and
// no field of the wrong type. Anything else (an array, a number, an object of other keys) is
// not the player's statistics and reads as none, so it never stands in for them.
inline std::optional<Statistics> ReadStatistics(const std::string& text) {
    auto json = engine::Json::parse(text, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    auto level = json.find("level");
    if (level == json.end() || !level->is_number()) return std::nullopt;
    for (const char* key : {"totalXP", "travelledDistance", "totalBusOwned", "totalMatchesMP", "totalMatchesWin",
                            "matchWinRate", "totalMatchesPlayed"}) {
        auto it = json.find(key);
        if (it != json.end() && !it->is_null() && !it->is_number()) return std::nullopt;
    }
    try {
        return json.get<Statistics>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace game
