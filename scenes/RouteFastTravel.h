#pragma once
// The fast-travel shortcut of a route scene: the arrival spawner on the hub and the trigger
// volume across the road, aimed at the linked route's scene.
#include "engine/Engine.h"
#include "game/driving/RouteWorld.h"

namespace scenes {

void AddFastTravel(engine::GameObject* hub, const game::RouteWorld& world);

}  // namespace scenes
