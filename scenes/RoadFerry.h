#pragma once
// The ferry crossings of a route's world: the piers, the water, the two landings and the ferry
// docked at the first, and the mother scene's "BackToBus" object that a bus leaving the ferry
// passes through.
namespace game {
struct RouteWorld;
}

namespace scenes {

void BuildFerries(const game::RouteWorld& world);

}  // namespace scenes
