#pragma once
// What the route's world looks like around its colliders: the road's markings, kerbs and verges
// from its lanes, the houses, trees and street lamps along it (placed by the seeded random, the
// same every run), the terminals' buildings, the stops' shelters and the passengers' figures.
// Seen only: nothing here collides or senses.
#include <cstddef>

#include "game/driving/RouteWorld.h"

namespace engine {
class GameObject;
class Transform;
}

namespace scenes {

// The markings, kerbs, verges and scenery of one stretch (a sub-scene's nodes).
void AddRoadLooks(const game::RouteWorld& w, const game::RouteSubScene& sub, engine::Transform* parent);
// The terminal buildings at both ends of the road.
void AddTerminalLooks(const game::RouteWorld& w);
// A shelter behind the stop's waiting passengers.
void AddStopShelter(const game::RouteStop& s, engine::Transform* parent);
// A passenger's figure; `index` picks its clothes.
void DressPassenger(engine::GameObject* passenger, std::size_t index);

}  // namespace scenes
