#pragma once
// What the window draws of a route's traffic car: the traffic package's car model with a painted
// body and cabin, lamp faces and, while its night lights are on, the beams they throw ahead.
#include "engine/Engine.h"

namespace scenes {

engine::Prefab TrafficCarPrefab();

}  // namespace scenes
