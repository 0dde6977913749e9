#pragma once
// Readers of the shapes the data folder's world files share: a point as [x, y, z], a box as
// {"center", "size", "yaw"} and a pose as {"position", "yaw"} (yaw in degrees, 0 when absent).
// Each throws the JSON library's error on a missing or mistyped value.
#include "engine/core/Json.h"
#include "game/driving/RouteWorld.h"

namespace game::route_json {

engine::Vector3 V3(const engine::Json& j);
RouteBox Box(const engine::Json& j);
RoutePose Pose(const engine::Json& j);

}  // namespace game::route_json
