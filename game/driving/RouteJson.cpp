#include "game/driving/RouteJson.h"

namespace game::route_json {

using engine::Json;
using engine::Vector3;

Vector3 V3(const Json& j) { return Vector3(j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()); }

RouteBox Box(const Json& j) { return RouteBox{V3(j.at("center")), V3(j.at("size")), j.value("yaw", 0.f)}; }

RoutePose Pose(const Json& j) { return RoutePose{V3(j.at("position")), j.value("yaw", 0.f)}; }

}  // namespace game::route_json
