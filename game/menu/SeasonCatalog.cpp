#include "game/menu/SeasonCatalog.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "game/menu/ControllerGarage.h"
#include "game/menu/TierBus.h"
#include "game/menu/TierCoin.h"
#include "game/menu/TierInstantUnlock.h"
#include "game/menu/TierProp.h"
#include "game/menu/TierTerminal.h"

namespace game {

using nlohmann::json;

namespace {

json Read(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    try {
        return json::parse(in);
    } catch (const json::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

const char* const kKinds[] = {"bus", "coin", "ticket", "prop", "terminal", "instant"};

std::optional<ControllerGarage::ItemType> PropType(const std::string& name) {
    using T = ControllerGarage::ItemType;
    static const std::pair<const char*, T> types[] = {{"Paint", T::Paint}, {"Steering", T::Steering}, {"Wheel", T::Wheel},
                                                      {"Horn", T::Horn},   {"Light", T::Light},       {"Charm", T::Charm},
                                                      {"Bumper", T::Bumper}};
    for (const auto& [n, t] : types)
        if (name == n) return t;
    return std::nullopt;
}

std::vector<TierDefinition> Row(const json& doc, const char* key, const std::string& path) {
    std::vector<TierDefinition> out;
    if (!doc.contains(key) || !doc[key].is_array()) throw std::runtime_error(path + ": no \"" + key + "\" list");
    for (size_t i = 0; i < doc[key].size(); ++i) {
        const json& e = doc[key][i];
        std::string where = path + ": " + key + "[" + std::to_string(i) + "]";
        try {
            TierDefinition d;
            d.kind = e.at("kind").get<std::string>();
            d.message = e.at("message").get<std::string>();
            d.busID = e.value("busID", "");
            d.skinID = e.value("skinID", "");
            d.coinAmount = e.value("coinAmount", 0);
            d.propType = e.value("type", "");
            d.id = e.value("id", "");
            d.terminalId = e.value("terminalId", "");
            if (std::find(std::begin(kKinds), std::end(kKinds), d.kind) == std::end(kKinds))
                throw std::runtime_error("unknown kind \"" + d.kind + "\"");
            if (d.kind == "prop" && !PropType(d.propType)) throw std::runtime_error("no accessory category \"" + d.propType + "\"");
            out.push_back(std::move(d));
        } catch (const std::exception& ex) {
            throw std::runtime_error(where + ": " + ex.what());
        }
    }
    return out;
}

}  // namespace

SeasonTiers SeasonCatalog::LoadTiers(const std::string& dataDir) {
    std::string path = dataDir + "/season/tiers.json";
    json doc = Read(path);
    SeasonTiers tiers{Row(doc, "free", path), Row(doc, "premium", path)};
    if (tiers.premiumTiers.size() < tiers.freeTiers.size()) throw std::runtime_error(path + ": fewer premium tiers than free ones");
    return tiers;
}

SeasonEvents SeasonCatalog::LoadEvents(const std::string& dataDir) {
    std::string path = dataDir + "/season/events.json";
    json doc = Read(path);
    SeasonEvents out;
    out.randomRouteBusId = doc.value("randomRouteBusId", "");
    const json& list = doc.contains("events") ? doc["events"] : json::array();
    for (size_t i = 0; i < list.size(); ++i) {
        const json& e = list[i];
        try {
            SeasonalEventsManager::EventsConfig c;
            std::string reward = e.at("rewardType").get<std::string>();
            if (reward != "BUS" && reward != "COIN") throw std::runtime_error("unknown reward \"" + reward + "\"");
            c.rewardType = reward == "BUS" ? SeasonalEventsManager::EventsConfig::RewardType::BUS
                                           : SeasonalEventsManager::EventsConfig::RewardType::COIN;
            c.eventID = e.at("eventID").get<std::string>();
            c.terminalIndex = e.at("terminalIndex").get<int>();
            c.routeIndex = e.at("routeIndex").get<int>();
            c.rewardBusId = e.value("rewardBusId", "");
            c.busSkinId = e.value("busSkinId", "");
            c.coin = e.value("coin", 0);
            c.targetWatchAdsAmount = e.at("targetWatchAdsAmount").get<int>();
            c.targetTravelAmount = e.at("targetTravelAmount").get<int>();
            out.events.push_back(std::move(c));
        } catch (const std::exception& ex) {
            throw std::runtime_error(path + ": events[" + std::to_string(i) + "]: " + ex.what());
        }
    }
    return out;
}

Tier* SeasonCatalog::AddTier(engine::GameObject& holder, const TierDefinition& d) {
    Tier* tier = nullptr;
    if (d.kind == "bus") {
        auto* t = holder.AddComponent<TierBus>();
        t->busID = d.busID;
        t->skinID = d.skinID;
        tier = t;
    } else if (d.kind == "coin" || d.kind == "ticket") {
        auto* t = holder.AddComponent<TierCoin>();
        t->coinAmount = d.coinAmount;
        t->isTicket = d.kind == "ticket";
        tier = t;
    } else if (d.kind == "prop") {
        auto* t = holder.AddComponent<TierProp>();
        t->type = PropType(d.propType).value_or(ControllerGarage::ItemType::Paint);
        t->id = d.id;
        tier = t;
    } else if (d.kind == "terminal") {
        auto* t = holder.AddComponent<TierTerminal>();
        t->terminalId = d.terminalId;
        tier = t;
    } else {
        auto* t = holder.AddComponent<TierInstantUnlock>();
        t->terminalId = d.terminalId;
        t->coinAmount = static_cast<float>(d.coinAmount);
        tier = t;
    }
    tier->claimMessage = d.message;
    return tier;
}

}  // namespace game
