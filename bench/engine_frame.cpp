// One engine frame with a city's worth of scripts, with and without moving bodies crossing trigger
// volumes; compare the two runs' "fps" to see what physics costs.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

using namespace engine;

namespace {

// Builds a scene of 1000 small scripts, and for the physics run adds a 10 by 10 grid of trigger
// boxes with 200 kinematic spheres driven through it. Both benchmarks go through the same Frames
// function, which builds the scene, lets it settle and then times single main loop steps. The
// engine's state is global, so the scene is cleared before building and again after measuring.
constexpr int kComponents = 1000;
constexpr int kMovers = 200;
constexpr int kGrid = 10;           // kGrid x kGrid trigger boxes
constexpr float kSpacing = 4.f;
constexpr float kSpan = kGrid * kSpacing;

struct Busy : MonoBehaviour {
    float phase = 0.f;
    float value = 0.f;
    void Update() override {
        phase += Time::deltaTime;
        value = std::sin(phase) * 0.5f + value * 0.5f;
    }
};

struct Mover : MonoBehaviour {
    Rigidbody* body = nullptr;
    float speed = 6.f;
    void FixedUpdate() override {
        Vector3 p = transform()->position() + Vector3{speed * Time::fixedDeltaTime, 0, 0};
        // Subtracting the span of 40 instead of setting 0 keeps the overshoot: 40.05 becomes 0.05,
        // so the gaps between movers stay as they were.
        if (p.x > kSpan) p.x -= kSpan;
        body->MovePosition(p);
    }
};

struct Zone : MonoBehaviour {
    int inside = 0;
    void OnTriggerEnter(Collider*) override { ++inside; }
    void OnTriggerExit(Collider*) override { --inside; }
};

void Build(bool physics) {
    MainLoop::Reset();
    Debug::SetEcho(false);
    for (int i = 0; i < kComponents; ++i) {
        auto* b = GameObject::Create("busy")->AddComponent<Busy>();
        // A different starting phase gives the components different sine values within a frame.
        b->phase = static_cast<float>(i);
    }
    // The scripts-only run ends here, so both runs carry the same 1000 busy components.
    if (!physics) return;
    for (int x = 0; x < kGrid; ++x)
        for (int z = 0; z < kGrid; ++z) {
            GameObject* go = GameObject::Create("zone");
            go->transform()->set_position({x * kSpacing, 0, z * kSpacing});
            auto* box = go->AddComponent<BoxCollider>();
            box->size = {2, 2, 2};
            box->isTrigger = true;
            go->AddComponent<Zone>();
        }
    for (int i = 0; i < kMovers; ++i) {
        GameObject* go = GameObject::Create("mover");
        float lane = static_cast<float>(i % kGrid) * kSpacing;
        // Movers start 0.2 apart in x and take the ten lanes in turn, so neighbours in one lane
        // are 2 apart. Mover 57 starts at x 11.4 in the lane at z 28, in line with a row of boxes.
        go->transform()->set_position({static_cast<float>(i) * kSpan / kMovers, 0, lane});
        go->AddComponent<SphereCollider>()->radius = 0.5f;
        auto* rb = go->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        auto* m = go->AddComponent<Mover>();
        m->body = rb;
        // Speeds run from 4 to 8. The lane is i % 10, so movers in one lane share a speed and do
        // not catch each other up.
        m->speed = 4.f + static_cast<float>(i % 5);
    }
}

void Frames(benchmark::State& state, bool physics) {
    Build(physics);
    MainLoop::Step(10);  // every Start done, trigger pairs formed
    for (auto _ : state) MainLoop::Step(1);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    MainLoop::Reset();
}

void BM_EngineFrame(benchmark::State& state) { Frames(state, true); }
void BM_EngineFrameScriptsOnly(benchmark::State& state) { Frames(state, false); }

}  // namespace

BENCHMARK(BM_EngineFrameScriptsOnly)->UseRealTime()->MinTime(1.0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineFrame)->UseRealTime()->MinTime(1.0)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
