// The player's bus on its raycast wheels, driven by the autopilot around a loop of road, with
// the rest of the frame empty: what one bus costs per simulated second ("sim_s_per_s").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "engine/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "packages/vehicle/Autopilot.h"
#include "packages/vehicle/MobileControls.h"
#include "packages/vehicle/TouchButton.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"

using namespace engine;

namespace {

void Bus(GameObject& go) {
    go.layer = vehicle::Vehicle::BodyLayer;
    go.AddComponent<Rigidbody>()->mass = 10000.f;
    GameObject* body = GameObject::Create("body", go.transform());
    body->tag = vehicle::Vehicle::BodyTag;
    auto* box = body->AddComponent<BoxCollider>();
    box->size = {2.5f, 3.f, 11.f};
    box->center = {0, 1.3f, 0};
    auto* v = go.AddComponent<vehicle::Vehicle>();
    v->wheels = {{{-1.1f, 0, 3.2f}, 0.5f, 0.3f, true, false, false},
                 {{1.1f, 0, 3.2f}, 0.5f, 0.3f, true, false, false},
                 {{-1.1f, 0, -3.2f}, 0.5f, 0.3f, false, true, true},
                 {{1.1f, 0, -3.2f}, 0.5f, 0.3f, false, true, true}};
}

// Twenty laps of a circle of 100 m radius, turning right all the way.
vehicle::DrivePath Loop() {
    vehicle::DrivePath p;
    for (int lap = 0; lap < 20; ++lap)
        for (int i = 0; i < 64; ++i) {
            float a = (lap * 64 + i) * 2.f * Mathf::PI / 64.f;
            p.points.push_back({{100.f - 100.f * std::cos(a), 0, 100.f * std::sin(a)}, 50.f, false});
        }
    return p;
}

void BM_BusOnAutopilot(benchmark::State& state) {
    MainLoop::Reset();
    GameObject* ground = GameObject::Create("ground");
    ground->transform()->set_position({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {600, 1, 600};
    Instantiate(&Bus, {0, 1, 0}, Quaternion::identity());
    GameObject* hud = GameObject::Create("controls");
    auto* controls = hud->AddComponent<vehicle::MobileControls>();
    for (auto* b : {&controls->gasButton, &controls->brakeButton, &controls->leftButton, &controls->rightButton,
                    &controls->handbrakeButton})
        *b = GameObject::Create("button", hud->transform())->AddComponent<vehicle::TouchButton>();
    auto* pilot = hud->AddComponent<vehicle::Autopilot>();
    pilot->controls = controls;
    MainLoop::RunFor(1.0);
    pilot->Begin(Loop());
    double simulated = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        MainLoop::Step(60);
        simulated += 1.0;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["sim_s_per_s"] = simulated / wall;
    MainLoop::Reset();
}
BENCHMARK(BM_BusOnAutopilot)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
