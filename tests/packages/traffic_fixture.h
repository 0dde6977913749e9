#pragma once
// A flat world with a straight two-way road and the traffic package running on it.
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/MainLoop.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "packages/traffic/LaneGraph.h"
#include "packages/traffic/TrafficCar.h"
#include "packages/traffic/TrafficSceneManager.h"
#include "packages/traffic/TrafficSpawner.h"
#include "packages/vehicle/Vehicle.h"
#include "tests/support/EngineTest.h"

namespace citybus::test {

class TrafficTest : public EngineTest {
protected:
    // The road runs along +z from -500 to 3500; lane 0 drives along it, lane 1 back.
    static constexpr float kRoadStart = -500.f, kRoadEnd = 3500.f, kLaneOffset = 1.75f;

    // Tiles of 400 m: the wheels' rays are cast against boxes the size a route's ground uses.
    static void Ground() {
        for (float z = kRoadStart - 200.f; z < kRoadEnd + 200.f; z += 400.f) {
            engine::GameObject* g = engine::GameObject::Create("ground");
            g->transform()->set_position({0, -0.5f, z + 200.f});
            g->AddComponent<engine::BoxCollider>()->size = {400.f, 1.f, 400.f};
        }
    }

    static std::shared_ptr<traffic::LaneGraph> Road(float limitKmh = 50.f) {
        auto g = std::make_shared<traffic::LaneGraph>();
        g->AddLane({{kLaneOffset, 0, kRoadStart}, {kLaneOffset, 0, kRoadEnd}}, limitKmh);
        g->AddLane({{-kLaneOffset, 0, kRoadEnd}, {-kLaneOffset, 0, kRoadStart}}, limitKmh);
        return g;
    }

    // The reference object (no body) at `at`, a spawner around it and a scene manager running it.
    void Traffic(std::shared_ptr<traffic::LaneGraph> graph, int maxActive, engine::Vector3 at = {}) {
        reference = engine::GameObject::Create("reference");
        reference->transform()->set_position(at);
        engine::GameObject* host = engine::GameObject::Create("traffic");
        spawner = host->AddComponent<traffic::TrafficSpawner>();
        spawner->laneGraph = std::move(graph);
        spawner->referenceObject = reference;
        spawner->maxActiveVehicles = maxActive;
        manager = host->AddComponent<traffic::TrafficSceneManager>();
        manager->trafficSpawner = spawner;
    }

    // One car of the package's model placed by hand on a lane, for the spawner to drive.
    traffic::TrafficCar* CarAt(int lane, float meters) {
        engine::GameObject* go = engine::Instantiate(&traffic::TrafficSpawner::CarModel, spawner->Container()->transform());
        spawner->spawnedVehicles.push_back(go);
        auto* car = go->GetComponent<traffic::TrafficCar>();
        car->Place(*spawner->laneGraph, lane, meters);
        return car;
    }

    // Active cars within `radius` of the reference object, counted from the cars' own positions.
    int CountAround(float radius) const {
        engine::Vector3 at = reference->transform()->position();
        int n = 0;
        for (auto& r : spawner->spawnedVehicles) {
            engine::GameObject* go = r.get();
            if (!go || !go->activeInHierarchy()) continue;
            engine::Vector3 p = go->transform()->position();
            if ((p.x - at.x) * (p.x - at.x) + (p.z - at.z) * (p.z - at.z) <= radius * radius) ++n;
        }
        return n;
    }

    engine::GameObject* reference = nullptr;
    traffic::TrafficSpawner* spawner = nullptr;
    traffic::TrafficSceneManager* manager = nullptr;
};

}  // namespace citybus::test
