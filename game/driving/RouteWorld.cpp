#include "game/driving/RouteWorld.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "engine/core/Json.h"
#include "game/driving/RoadServicesLayout.h"
#include "game/driving/RouteJson.h"
#include "game/player/catalog/CatalogLoader.h"

namespace game {

using engine::Json;
using engine::Vector3;

using route_json::Box;
using route_json::Pose;
using route_json::V3;

namespace {

RouteStop Stop(const Json& j) {
    RouteStop s;
    s.id = j.at("id").get<std::string>();
    s.roadMeters = j.at("roadMeters").get<float>();
    s.volume = Box(j.at("volume"));
    s.walkway = Box(j.at("walkway"));
    for (const auto& p : j.at("passengers")) s.passengers.push_back(V3(p));
    for (const auto& p : j.at("dropPoints")) s.dropPoints.push_back(V3(p));
    s.subScene = j.value("subScene", std::string());
    return s;
}

}  // namespace

Vector3 RouteWorld::LanePoint(size_t i, float offset) const {
    size_t a = i > 0 ? i - 1 : 0, b = std::min(i + 1, nodes.size() - 1);
    Vector3 d = nodes[b] - nodes[a];
    float len = std::sqrt(d.x * d.x + d.z * d.z);
    if (len <= 0.f) return nodes[i];
    // Right of the direction of travel along the nodes.
    return Vector3(nodes[i].x + d.z / len * offset, 0.f, nodes[i].z - d.x / len * offset);
}

vehicle::DrivePath RouteWorld::OutboundPath(float busLimitKmh) const {
    vehicle::DrivePath path;
    float offset = lanes.empty() ? 0.f : lanes.front().offset;
    auto limit = [&](size_t i) {
        float road = i < speedLimitKmh.size() ? speedLimitKmh[i] : speedLimitKmh.empty() ? 50.f : speedLimitKmh.back();
        return std::min(road, busLimitKmh);
    };
    auto add = [&](Vector3 p, float kmh, bool stop) {
        p.y = 0.f;
        path.points.push_back(vehicle::PathPoint{p, kmh, stop});
    };
    add(spawn.position, limit(0), false);
    auto stopPoint = [&](const RouteStop& s) {
        size_t i = std::min(static_cast<size_t>(s.roadMeters / nodeSpacing), nodes.size() - 2);
        float f = (s.roadMeters - static_cast<float>(i) * nodeSpacing) / nodeSpacing;
        Vector3 a = LanePoint(i, offset), b = LanePoint(i + 1, offset);
        return a + (b - a) * f;
    };
    Vector3 source = stopPoint(sourceStop), dest = stopPoint(destinationStop);
    bool sourceAdded = false;
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        float at = static_cast<float>(i) * nodeSpacing;
        if (!sourceAdded && at > sourceStop.roadMeters) {
            add(source, limit(i), true);
            sourceAdded = true;
        }
        if (at > destinationStop.roadMeters) break;
        if (at > spawn.position.z + 1.f) add(LanePoint(i, offset), limit(i), false);
    }
    if (!sourceAdded) add(source, limit(0), true);
    add(dest, limit(nodes.size() - 2), true);
    return path;
}

RouteWorld RouteWorld::Load(const std::string& path) {
    RouteWorld w;
    route_json::ReadFile(path, [&](const Json& j) {
        w.motherSceneName = j.at("motherSceneName").get<std::string>();
        w.terminalId = j.at("terminalId").get<std::string>();
        w.terminalName = j.at("terminalName").get<std::string>();
        w.routeId = j.at("routeId").get<std::string>();
        w.routeName = j.at("routeName").get<std::string>();
        w.roadMeters = j.at("roadMeters").get<float>();
        w.nodeSpacing = j.at("nodeSpacing").get<float>();
        w.roadWidth = j.at("roadWidth").get<float>();
        for (const auto& l : j.at("lanes"))
            w.lanes.push_back({l.at("name").get<std::string>(), l.at("offset").get<float>(), l.at("direction").get<int>()});
        for (const auto& n : j.at("nodes")) w.nodes.push_back(Vector3(n.at("x").get<float>(), 0.f, n.at("z").get<float>()));
        if (w.nodes.size() < 2 || w.nodeSpacing <= 0.f) throw std::runtime_error("the road needs two nodes");
        for (const auto& s : j.at("speedLimitKmh")) w.speedLimitKmh.push_back(s.get<float>());
        w.spawn = Pose(j.at("spawn").at("Career"));
        for (const auto& m : j.at("missions")) {
            w.missionStarts.push_back(Pose(m.at("start")));
            w.missionEnds.push_back(V3(m.at("end")));
        }
        for (const auto& p : j.at("multiplayer")) w.multiplayer.push_back(Pose(p));
        w.terminalGround = Box(j.at("terminalGround"));
        w.terminalZone = Box(j.at("terminalZones").at(0).at("volume"));
        w.sourceStop = Stop(j.at("sourceStop"));
        w.destinationStop = Stop(j.at("destinationStop"));
        for (const auto& s : j.at("subScenes")) {
            RouteSubScene sub;
            sub.name = s.at("name").get<std::string>();
            sub.fromMeters = s.at("fromMeters").get<float>();
            sub.toMeters = s.at("toMeters").get<float>();
            sub.firstNode = s.at("firstNode").get<int>();
            sub.lastNode = s.at("lastNode").get<int>();
            for (const auto& g : s.at("ground")) sub.ground.push_back(Box(g));
            sub.volume = Box(s.at("volume"));
            w.subScenes.push_back(std::move(sub));
        }
        for (const auto& b : j.at("barricades")) w.barricades.emplace_back(b.at("name").get<std::string>(), V3(b.at("center")));
        for (const auto& b : j.at("blockers")) {
            RouteBlocker bl;
            bl.center = V3(b.at("center"));
            const auto& open = b.at("open").at(0);
            bl.startTerminal = open.at("startTerminal").get<std::string>();
            for (const auto& e : open.at("endTerminals")) bl.endTerminals.push_back(e.get<std::string>());
            w.blockers.push_back(std::move(bl));
        }
        for (const auto& f : j.value("ferries", Json::array())) {
            RouteFerry ferry;
            ferry.name = f.at("name").get<std::string>();
            ferry.deck = V3(f.at("deck"));
            for (size_t i = 0; i < 2; ++i) {
                ferry.docks[i] = Pose(f.at("docks").at(i));
                ferry.piers[i] = Box(f.at("piers").at(i));
                ferry.landings[i] = Box(f.at("landings").at(i));
            }
            ferry.water = Box(f.at("water"));
            for (size_t i = 0; i < 2; ++i)
                if (f.contains("landingNames")) ferry.landingNames[i] = f.at("landingNames").at(i).get<std::string>();
            ferry.fee = f.value("fee", 0);
            w.ferries.push_back(std::move(ferry));
        }
        if (j.contains("crossings"))
            for (const auto& c : j.at("crossings")) {
                RouteCrossing rc;
                rc.subScene = c.value("subScene", std::string());
                rc.roadMeters = c.at("roadMeters").get<float>();
                rc.center = V3(c.at("center"));
                rc.yaw = c.value("yaw", 0.f);
                const auto& from = c.at("railFrom");
                const auto& to = c.at("railTo");
                rc.railFrom = Vector3(from.at(0).get<float>(), 0.f, from.at(1).get<float>());
                rc.railTo = Vector3(to.at(0).get<float>(), 0.f, to.at(1).get<float>());
                w.crossings.push_back(std::move(rc));
            }
        w.roadServices = std::make_shared<const RoadServicesLayout>(
            RoadServicesLayout::FromJson(j.value("roadServices", Json::object())));
    });
    return w;
}

std::shared_ptr<const RouteWorld> RouteWorld::ForMotherScene(const std::string& motherSceneName) {
    static std::map<std::string, std::shared_ptr<const RouteWorld>> cache;
    auto& slot = cache[motherSceneName];
    if (!slot)
        slot = std::make_shared<const RouteWorld>(
            Load(CatalogLoader::DataDirectory() + "/routes/" + motherSceneName + ".json"));
    return slot;
}

}  // namespace game
