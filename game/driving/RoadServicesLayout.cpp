#include "game/driving/RoadServicesLayout.h"

#include <fstream>
#include <map>
#include <stdexcept>

#include "engine/core/Json.h"
#include "game/player/catalog/CatalogLoader.h"

namespace game {

using engine::Json;
using engine::Vector3;

namespace {

Vector3 V3(const Json& j) { return Vector3(j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()); }

RouteBox Box(const Json& j) { return RouteBox{V3(j.at("center")), V3(j.at("size")), j.value("yaw", 0.f)}; }

}  // namespace

RoadServicesLayout RoadServicesLayout::Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    try {
        Json j = Json::parse(in);
        RoadServicesLayout out;
        if (!j.contains("roadServices")) return out;
        const Json& r = j.at("roadServices");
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
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

std::shared_ptr<const RoadServicesLayout> RoadServicesLayout::ForMotherScene(const std::string& motherSceneName) {
    static std::map<std::string, std::shared_ptr<const RoadServicesLayout>> cache;
    auto& slot = cache[motherSceneName];
    if (!slot)
        slot = std::make_shared<const RoadServicesLayout>(
            Load(CatalogLoader::DataDirectory() + "/routes/" + motherSceneName + ".json"));
    return slot;
}

}  // namespace game
