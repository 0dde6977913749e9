#pragma once
// A route's world as the data folder lays it out (routes/<mother scene>.json): the road with its
// lanes, the spawn poses, the stops, the terminal zones, the sub-scenes with their ground and
// streaming volumes, and the road blocks. The scene builders place it; the autopilot's path is
// read off its outbound lane.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "packages/vehicle/DrivePath.h"

namespace game {

struct RouteBox {
    engine::Vector3 center;
    engine::Vector3 size;
    float yaw = 0.f;  // degrees about the vertical
};

struct RoutePose {
    engine::Vector3 position;
    float yaw = 0.f;
};

struct RouteStop {
    std::string id;
    float roadMeters = 0.f;
    RouteBox volume;
    RouteBox walkway;
    std::vector<engine::Vector3> passengers;
    std::vector<engine::Vector3> dropPoints;
    std::string subScene;  // empty: the mother scene
};

struct RouteSubScene {
    std::string name;
    float fromMeters = 0.f, toMeters = 0.f;
    int firstNode = 0, lastNode = 0;
    std::vector<RouteBox> ground;
    RouteBox volume;
};

struct RouteLane {
    std::string name;
    float offset = 0.f;  // metres right of the road centre, in the lane's direction
    int direction = 1;   // 1 along the nodes, -1 against them
};

struct RouteBlocker {
    engine::Vector3 center;
    std::string startTerminal;
    std::vector<std::string> endTerminals;
};

// A ferry crossing: the ferry's deck size, the two docks it shuttles between (docked at the
// first at the start), the piers that lead onto it, the landings' fee volumes and the water.
struct RouteFerry {
    std::string name;
    engine::Vector3 deck;
    RoutePose docks[2];
    RouteBox piers[2];
    RouteBox landings[2];
    RouteBox water;
    std::string landingNames[2];  // shown in the fee's popup
    int fee = 0;                  // coins, at either landing
};

// A level crossing: the rails cross the road square to it at `roadMeters`.
struct RouteCrossing {
    std::string subScene;  // empty: the mother scene
    float roadMeters = 0.f;
    engine::Vector3 center;
    float yaw = 0.f;  // the road's heading there, degrees
    engine::Vector3 railFrom, railTo;
};

struct RoadServicesLayout;

struct RouteWorld {
    std::string motherSceneName, terminalId, terminalName, routeId, routeName;
    float roadMeters = 0.f;
    float nodeSpacing = 0.f;
    float roadWidth = 0.f;
    std::vector<RouteLane> lanes;
    std::vector<engine::Vector3> nodes;  // road centre, y = 0
    std::vector<float> speedLimitKmh;    // per stretch from node i to i+1
    RoutePose spawn;                     // career, free roaming and the random-route event
    std::vector<RoutePose> missionStarts;
    std::vector<engine::Vector3> missionEnds;
    std::vector<RoutePose> multiplayer;
    RouteBox terminalGround;
    RouteBox terminalZone;
    RouteStop sourceStop, destinationStop;
    std::vector<RouteSubScene> subScenes;
    std::vector<std::pair<std::string, engine::Vector3>> barricades;
    std::vector<RouteBlocker> blockers;
    std::vector<RouteFerry> ferries;
    std::vector<RouteCrossing> crossings;
    std::shared_ptr<const RoadServicesLayout> roadServices;  // never none once loaded

    // A point `offset` metres right of the road centre at node i.
    engine::Vector3 LanePoint(size_t i, float offset) const;
    // The outbound lane from the spawn to the destination stop, capped at `busLimitKmh`, with
    // stop points at the two stops.
    vehicle::DrivePath OutboundPath(float busLimitKmh) const;

    // Throws std::runtime_error naming the file when it is missing or malformed.
    static RouteWorld Load(const std::string& path);
    // The world of a mother scene from the data folder, read once per run.
    static std::shared_ptr<const RouteWorld> ForMotherScene(const std::string& motherSceneName);
};

}  // namespace game
