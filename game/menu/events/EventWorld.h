#pragma once
// An event scene's world as the data folder lays it out (events/<name>.json): the ground, the
// bus's spawn, and what the event places: the tutorial's course, the coin event's spots or the
// parking cup's bay and obstacles. A key an event does not use is absent.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/driving/RouteWorld.h"
#include "packages/vehicle/DrivePath.h"

namespace game {

// The same box as a route's world file holds, read by the same reader.
using EventBox = RouteBox;

struct EventCheckpoint {
    enum class Kind { Plain, Pickup, Drop };
    Kind kind = Kind::Plain;
    EventBox volume;
};

struct EventWorld {
    std::string scene;
    std::vector<EventBox> ground;
    engine::Vector3 spawnPosition;
    float spawnYaw = 0.f;

    // The tutorial.
    float speedLimitKmh = 30.f;
    vehicle::DrivePath path;
    std::vector<EventCheckpoint> checkpoints;
    std::vector<EventBox> walkways;
    engine::Vector3 passenger, dropPoint;

    // The coin event.
    int totalCoins = 0;
    float updateInterval = 3.f, targetRangeMax = 100.f;
    std::vector<engine::Vector3> coinSpots;

    // The parking cup.
    EventBox bay;
    engine::Vector3 bayCentre;
    float angleMin = 0.f, angleMax = 0.f;
    std::vector<EventBox> obstacles;

    // Throws std::runtime_error naming the file on a missing file or a malformed entry.
    static EventWorld Load(const std::string& path);
    // events/<name>.json of the data folder, read once per run.
    static std::shared_ptr<const EventWorld> Named(const std::string& name);
};

}  // namespace game
