#include "game/menu/events/EventWorld.h"

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "engine/core/Json.h"
#include "game/driving/RouteJson.h"
#include "game/player/catalog/CatalogLoader.h"

namespace game {

using engine::Json;
using engine::Vector3;

using route_json::Box;
using route_json::V3;

EventWorld EventWorld::Load(const std::string& path) {
    EventWorld w;
    route_json::ReadFile(path, [&](const Json& j) {
        w.scene = j.at("scene").get<std::string>();
        for (const auto& g : j.at("ground")) w.ground.push_back(Box(g));
        w.spawnPosition = V3(j.at("spawn").at("position"));
        w.spawnYaw = j.at("spawn").value("yaw", 0.f);
        w.speedLimitKmh = j.value("speedLimitKmh", 30.f);
        if (j.contains("path"))
            for (const auto& p : j.at("path"))
                w.path.points.push_back(vehicle::PathPoint{V3(p.at("at")), w.speedLimitKmh, p.value("stop", false)});
        if (j.contains("checkpoints"))
            for (const auto& c : j.at("checkpoints")) {
                static const std::map<std::string, EventCheckpoint::Kind> kinds = {
                    {"plain", EventCheckpoint::Kind::Plain},
                    {"pickup", EventCheckpoint::Kind::Pickup},
                    {"drop", EventCheckpoint::Kind::Drop}};
                auto kind = kinds.find(c.at("kind").get<std::string>());
                if (kind == kinds.end()) throw std::runtime_error("unknown checkpoint kind");
                w.checkpoints.push_back({kind->second, Box(c.at("volume"))});
            }
        if (j.contains("walkways"))
            for (const auto& b : j.at("walkways")) w.walkways.push_back(Box(b));
        if (j.contains("passenger")) w.passenger = V3(j.at("passenger"));
        if (j.contains("dropPoint")) w.dropPoint = V3(j.at("dropPoint"));
        w.totalCoins = j.value("totalCoins", 0);
        w.updateInterval = j.value("updateInterval", 3.f);
        w.targetRangeMax = j.value("targetRangeMax", 100.f);
        if (j.contains("coinSpots"))
            for (const auto& s : j.at("coinSpots")) w.coinSpots.push_back(V3(s));
        if (j.contains("bay")) {
            w.bay = Box(j.at("bay").at("volume"));
            w.bayCentre = V3(j.at("bay").at("centre"));
            w.angleMin = j.at("angleThresholds").at(0).get<float>();
            w.angleMax = j.at("angleThresholds").at(1).get<float>();
        }
        if (j.contains("obstacles"))
            for (const auto& b : j.at("obstacles")) w.obstacles.push_back(Box(b));
    });
    return w;
}

std::shared_ptr<const EventWorld> EventWorld::Named(const std::string& name) {
    static std::map<std::string, std::shared_ptr<const EventWorld>> cache;
    auto& slot = cache[name];
    if (!slot) slot = std::make_shared<const EventWorld>(Load(CatalogLoader::DataDirectory() + "/events/" + name + ".json"));
    return slot;
}

}  // namespace game
