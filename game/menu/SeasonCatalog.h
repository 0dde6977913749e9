#pragma once
// The season's tier rewards and the seasonal events, read from data/season/tiers.json and
// data/season/events.json: what a scene builder sets on the season-pass cells and the managers.
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "game/menu/SeasonalEventsManager.h"
#include "game/menu/Tier.h"

namespace game {

struct TierDefinition {
    std::string kind;  // "bus", "coin", "ticket", "prop", "terminal" or "instant"
    std::string message;
    std::string busID, skinID;
    int coinAmount = 0;
    std::string propType;  // a garage category's type name: "Paint", "Steering", ...
    std::string id;
    std::string terminalId;
};

struct SeasonTiers {
    std::vector<TierDefinition> freeTiers, premiumTiers;
};

struct SeasonEvents {
    std::vector<SeasonalEventsManager::EventsConfig> events;
    std::string randomRouteBusId;
};

class SeasonCatalog {
public:
    // Each throws std::runtime_error naming the file and the entry on malformed data or an
    // unknown kind.
    static SeasonTiers LoadTiers(const std::string& dataDir);
    static SeasonEvents LoadEvents(const std::string& dataDir);
    // Adds the reward behaviour the definition names to `holder`.
    static Tier* AddTier(engine::GameObject& holder, const TierDefinition& definition);
};

}  // namespace game
