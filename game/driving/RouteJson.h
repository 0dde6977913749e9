#pragma once
// Readers of the shapes the data folder's world files share: a point as [x, y, z], a box as
// {"center", "size", "yaw"} and a pose as {"position", "yaw"} (yaw in degrees, 0 when absent).
// Each throws the JSON library's error on a missing or mistyped value.
#include <functional>
#include <string>

#include "engine/core/Json.h"
#include "game/driving/RouteWorld.h"

namespace game::route_json {

engine::Vector3 V3(const engine::Json& j);
RouteBox Box(const engine::Json& j);
RoutePose Pose(const engine::Json& j);

// Parses the world file at `path` and hands it to `read`. A file that cannot be opened throws
// "cannot read <path>"; a fault in the text or in what `read` makes of it throws a
// std::runtime_error that starts with the path.
void ReadFile(const std::string& path, const std::function<void(const engine::Json&)>& read);

}  // namespace game::route_json
