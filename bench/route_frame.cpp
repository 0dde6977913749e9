// Frames per second of the window's draw in a real route scene: the career route's mother scene
// and its first stretch with the bus at the terminal, the player's camera behind it and the
// driving screen over it, under whatever display is there (a virtual one under xvfb-run). The
// bus is driven out onto the road first, so the scenery stands in view. Only the draw is timed.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/window/GameWindow.h"
#include "bench/WindowBench.h"
#include "game/driving/TimeScaleOwner.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "game/player/catalog/CatalogLoader.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"
#include "scenes/RouteTraffic.h"
#include "scenes/StartupScene.h"
#include "tests/support/EngineTest.h"

using namespace engine;
using namespace game;

namespace {

void SelectRoute(int terminal, int route) {
    auto catalogue = CatalogLoader::Terminals();
    const auto& t = catalogue->terminals.at(static_cast<size_t>(terminal));
    const auto& r = t.availableRoutes.at(static_cast<size_t>(route));
    GlobalData::SELECTED_TERMINAL = terminal;
    GlobalData::SELECTED_ROUTE = route;
    GlobalData::SELECTED_TERMINAL_NAME = t.terminalName;
    GlobalData::SELECTED_ROUTE_NAME = r.routeName;
    GlobalData::SELECTED_TERMINAL_ID = t.terminalId;
    GlobalData::SELECTED_ROUTE_ID = r.routeId;
    GlobalData::SELECTED_MOTHER_SCENE_NAME = r.motherSceneName;
    GlobalData::DEFAULT_SUBSCENE = r.subScenesNames.front();
    GlobalData::CURRENT_SUBSCENE = GlobalData::ADITIONAL_SUBSCENE = "";
    GlobalData::DISTANCE_BTW_TERMINAL_ROUTE = r.distance;
    GlobalData::PLAY_TIME = r.travelTime;
    GlobalData::GAME_MODE_TYPE = GameMode::Career;
    GlobalData::busSpawned = false;
    GlobalData::loadingInProgress = false;
}

void BM_RouteFrame(benchmark::State& state) {
    Debug::SetEcho(false);
    Application::SetPersistentDataPath(citybus::test::MakeTempDir("bench-route-frame"));
    auto window = citybus::bench::OpenBenchWindow(state);
    if (!window) return;
    MainLoop::Reset();
    vehicle::VehicleManager::Reset();
    TimeScaleOwner::ReleaseAll();
    PlayerPrefs::SetString("bs", "bus1");
    Global::ownedBuses = {OwnBus{"bus1", "", "-a"}};
    scenes::RegisterScenes();
    SceneManager::RegisterScene("Menu", [](Scene) {});
    GameObject* events = GameObject::Create("EventSystem");
    events->AddComponent<EventSystem>();
    Object::DontDestroyOnLoad(events);
    SelectRoute(0, 0);
    SceneManager::LoadScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
    if (!MainLoop::RunUntil([] { return vehicle::VehicleManager::activePlayerVehicle() != nullptr; }, 30)) {
        state.SkipWithError("the bus did not spawn");
        return;
    }
    MainLoop::RunFor(2.0);
    // Out of the terminal: where the road's markings, kerbs and scenery stand around the bus.
    vehicle::Vehicle* bus = vehicle::VehicleManager::activePlayerVehicle();
    bus->transform()->set_position({1.75f, 1.f, 800.f});
    MainLoop::RunFor(2.0);
    window->Draw();
    citybus::bench::DrawFrames(state, *window);
    window.reset();
    MainLoop::Reset();
}
BENCHMARK(BM_RouteFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
