#pragma once
// Where a route's road expenses and services stand and what they cost, as the route's world
// file lays them out under "roadServices": the services panel's prices, and the toll plazas,
// fuel pumps and car-wash stations with the sub-scene each belongs to.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "game/driving/RouteWorld.h"

namespace game {

struct RoadServicePrices {
    int emergencyFuelCost = 0, trafficRestCost = 0, normalWashCost = 0, specialWashCost = 0;
};

struct TollPlazaLayout {
    std::string name, subScene;
    int fee = 0;
    RouteBox volume;
    engine::Vector3 pole;
    float yaw = 0.f;
};

struct FuelPumpLayout {
    std::string name, subScene;
    RouteBox volume;
};

struct CarWashLayout {
    std::string name, subScene;
    RouteBox entrance, machine;
    int normalWashCost = 0, specialWashCost = 0;
    float machineOnDuration = 0.f;
};

struct RoadServicesLayout {
    RoadServicePrices prices;
    std::vector<TollPlazaLayout> tollPlazas;
    std::vector<FuelPumpLayout> fuelPumps;
    std::vector<CarWashLayout> carWashes;

    // The world file's "roadServices" object; an empty one has none. Throws the JSON library's
    // error when it is malformed.
    static RoadServicesLayout FromJson(const engine::Json& section);
    // The layout of a mother scene: the part of its world that RouteWorld reads once per run.
    static std::shared_ptr<const RoadServicesLayout> ForMotherScene(const std::string& motherSceneName);
};

}  // namespace game
