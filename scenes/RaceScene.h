#pragma once
// What a route's world holds in a race: the room's networked buses, the finish volumes at the
// terminals, the waiting screen, the result panel with its alerts, and the race chat.
#include "game/driving/RouteWorld.h"

namespace scenes {

void BuildRaceParts(const game::RouteWorld& world);

}  // namespace scenes
