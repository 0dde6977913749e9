// Traffic cars (forty, as a trip has at most) on a route's two lanes around a reference object that travels up the road
// at bus speed, with the rest of the frame empty: what the traffic costs per simulated second
// ("sim_s_per_s").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "engine/Engine.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "game/driving/RouteWorld.h"
#include "packages/traffic/LaneGraph.h"
#include "packages/traffic/TrafficSceneManager.h"
#include "packages/traffic/TrafficSpawner.h"

using namespace engine;

namespace {

std::shared_ptr<traffic::LaneGraph> Lanes(const game::RouteWorld& w) {
    auto g = std::make_shared<traffic::LaneGraph>();
    for (const game::RouteLane& lane : w.lanes) {
        vehicle::DrivePath path;
        for (size_t i = 0; i < w.nodes.size(); ++i) {
            size_t k = lane.direction > 0 ? i : w.nodes.size() - 1 - i;
            // The limit of the stretch driven from this point on.
            size_t stretch = lane.direction > 0 ? k : (k > 0 ? k - 1 : 0);
            float kmh = stretch < w.speedLimitKmh.size() ? w.speedLimitKmh[stretch] : 50.f;
            path.points.push_back({w.LanePoint(k, lane.offset), kmh, false});
        }
        g->AddLane(std::move(path));
    }
    return g;
}

void BM_CarsOnARoute(benchmark::State& state) {
    MainLoop::Reset();
    Random::InitState(1);
    auto world = game::RouteWorld::ForMotherScene("ArdenmoorToBrynhollow");
    for (const game::RouteSubScene& sub : world->subScenes)
        for (const game::RouteBox& b : sub.ground) {
            GameObject* g = GameObject::Create("ground");
            g->transform()->set_position(b.center);
            g->transform()->set_rotation(Quaternion::Euler(0, b.yaw, 0));
            g->AddComponent<BoxCollider>()->size = b.size;
        }
    auto lanes = Lanes(*world);
    GameObject* reference = GameObject::Create("reference");
    GameObject* host = GameObject::Create("traffic");
    auto* spawner = host->AddComponent<traffic::TrafficSpawner>();
    spawner->laneGraph = lanes;
    spawner->referenceObject = reference;
    spawner->maxActiveVehicles = static_cast<int>(state.range(0));
    host->AddComponent<traffic::TrafficSceneManager>()->trafficSpawner = spawner;
    const vehicle::DrivePath& outbound = lanes->lane(0).path;
    float along = 200.f;
    reference->transform()->set_position(outbound.PointAt(along));
    MainLoop::RunFor(2.0);
    double simulated = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int f = 0; f < 60; ++f) {
            along = std::min(along + 13.f / 60.f, lanes->Length(0) - 400.f);  // about 47 km/h
            reference->transform()->set_position(outbound.PointAt(along));
            MainLoop::Step();
        }
        simulated += 1.0;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["sim_s_per_s"] = simulated / wall;
    state.counters["active"] = spawner->ActiveVehiclesAround();
    MainLoop::Reset();
}
// 0 cars: the same world without traffic, the cost the traffic adds is the difference.
BENCHMARK(BM_CarsOnARoute)->Arg(0)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
