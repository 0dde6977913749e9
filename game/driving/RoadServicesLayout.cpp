#include "game/driving/RoadServicesLayout.h"

#include "game/driving/RouteJson.h"

namespace game {

using engine::Json;
using route_json::Box;
using route_json::V3;

RoadServicesLayout RoadServicesLayout::FromJson(const Json& r) {
    RoadServicesLayout out;
    if (r.contains("repairService")) {
        const Json& p = r.at("repairService");
        out.prices = {p.at("emergencyFuelCost").get<int>(), p.at("trafficRestCost").get<int>(),
                      p.at("normalWashCost").get<int>(), p.at("specialWashCost").get<int>()};
    }
    for (const auto& t : r.value("tollPlazas", Json::array()))
        out.tollPlazas.push_back({t.at("name").get<std::string>(), t.at("subScene").get<std::string>(),
                                  t.at("fee").get<int>(), Box(t.at("volume")), V3(t.at("pole")),
                                  t.value("yaw", 0.f)});
    for (const auto& f : r.value("fuelPumps", Json::array()))
        out.fuelPumps.push_back({f.at("name").get<std::string>(), f.at("subScene").get<std::string>(), Box(f.at("volume"))});
    for (const auto& c : r.value("carWashes", Json::array()))
        out.carWashes.push_back({c.at("name").get<std::string>(), c.at("subScene").get<std::string>(),
                                 Box(c.at("entrance")), Box(c.at("machine")), c.at("normalWashCost").get<int>(),
                                 c.at("specialWashCost").get<int>(), c.at("machineOnDuration").get<float>()});
    return out;
}

std::shared_ptr<const RoadServicesLayout> RoadServicesLayout::ForMotherScene(const std::string& motherSceneName) {
    return RouteWorld::ForMotherScene(motherSceneName)->roadServices;
}

}  // namespace game
