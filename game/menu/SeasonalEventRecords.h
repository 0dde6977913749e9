#pragma once
// One seasonal event's stored progress. SeasonalEventsManager names it as its nested
// EventsConfigForDataBase; it lives here so the gateway and the cache need not see the manager.
#include <string>

#include "engine/core/Json.h"

namespace game {

struct EventsConfigForDataBase {
    std::string eventID;
    bool isAchived = false;
    int adsProgress = 0;
    int travelProgress = 0;
    bool isClaimed = false;
};
CITYBUS_JSON_FIELDS(EventsConfigForDataBase, eventID, isAchived, adsProgress, travelProgress, isClaimed)

}  // namespace game
