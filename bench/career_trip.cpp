// One whole career trip simulated headless with the autopilot: the route scene loads, the bus
// drives out of the terminal, boards at the source stop, streams its sub-scenes, alights at the
// destination and the trip-end update takes it back to the menu. Reported as simulated seconds
// per wall second ("sim_s_per_s"); the aim is 300 or more. The third argument is the traffic
// density the menu hands over (the route's level crossings run in every case); 0 switches the
// traffic off, the cost the traffic adds is the difference.
#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"
#include "game/driving/GameController.h"
#include "game/driving/TrafficControlCenter.h"
#include "game/driving/TimeScaleOwner.h"
#include "game/driving/TripDriver.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "packages/vehicle/VehicleManager.h"
#include "scenes/RouteTraffic.h"
#include "scenes/StartupScene.h"
#include "tests/support/EngineTest.h"
#include "tests/support/RouteChoice.h"

using namespace engine;
using namespace game;

namespace {

void BM_CareerTrip(benchmark::State& state) {
    Debug::SetEcho(false);
    Application::SetPersistentDataPath(citybus::test::MakeTempDir("bench-trip"));
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MainLoop::Reset();
        vehicle::VehicleManager::Reset();
        TimeScaleOwner::ReleaseAll();
        PlayerPrefs::SetString("bs", "bus1");
        scenes::RegisterScenes();
        SceneManager::RegisterScene("Menu", [](Scene) {});
        GameObject* events = GameObject::Create("EventSystem");  // the start-up scene's, which taps need
        events->AddComponent<EventSystem>();
        Object::DontDestroyOnLoad(events);
        citybus::test::ChooseRouteAfresh(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        int cars = static_cast<int>(state.range(2));
        GlobalData::TRAFFIC_FREQUENCY = cars;
        // Off from the start, as the drive tests have it: switched off after its first cars
        // came, the traffic would leave them standing on the road in the bus's way.
        scenes::routeTrafficRuns = cars != 0;
        SceneManager::LoadScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
        MainLoop::Step(3);
        TripDriver::Attach();
        state.ResumeTiming();
        double t0 = Time::time;
        auto start = std::chrono::steady_clock::now();
        bool done = MainLoop::RunUntil([] { return SceneManager::GetActiveScene().name() == "Menu"; }, 10000);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += Time::time - t0;
        if (!done) {
            std::string why = "the trip did not reach the menu: " + TripDriver::Progress();
            state.SkipWithError(why.c_str());
        }
    }
    state.counters["sim_s_per_s"] = wall > 0 ? simulated / wall : 0;
    state.counters["trip_sim_s"] = benchmark::Counter(simulated, benchmark::Counter::kAvgIterations);
}

}  // namespace

// Talvecross -> Vomerbridge (16 km) and Ardenmoor -> Brynhollow (24 km), with the first bus,
// without traffic and with forty cars.
BENCHMARK(BM_CareerTrip)
    ->Args({6, 1, 0})
    ->Args({0, 0, 0})
    ->Args({6, 1, 40})
    ->Args({0, 0, 40})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

BENCHMARK_MAIN();
