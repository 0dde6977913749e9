#include "game/driving/RouteJson.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace game::route_json {

using engine::Json;
using engine::Vector3;

Vector3 V3(const Json& j) { return Vector3(j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()); }

RouteBox Box(const Json& j) { return RouteBox{V3(j.at("center")), V3(j.at("size")), j.value("yaw", 0.f)}; }

RoutePose Pose(const Json& j) { return RoutePose{V3(j.at("position")), j.value("yaw", 0.f)}; }

void ReadFile(const std::string& path, const std::function<void(const Json&)>& read) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        read(Json::parse(ss.str()));
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

}  // namespace game::route_json
