// Frames per second of the window's draw: a scene of 1,000 mesh renderers seen by one camera
// and a canvas of 200 widgets, under whatever display is there (a virtual one under xvfb-run).
// Only the draw is timed: the engine step is the same as headless.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/media/Camera.h"
#include "engine/media/Light.h"
#include "engine/media/Mesh.h"
#include "engine/media/MeshFilter.h"
#include "engine/media/MeshRenderer.h"
#include "engine/ui/UI.h"
#include "engine/window/GameWindow.h"
#include "bench/WindowBench.h"

using namespace engine;

namespace {

void BuildScene() {
    auto* cam = GameObject::Create("Main Camera");
    cam->transform()->set_position({0, 20, -60});
    cam->transform()->set_eulerAngles({15, 0, 0});
    cam->AddComponent<Camera>();
    GameObject::Create("Sun")->AddComponent<Light>();
    auto grey = std::make_shared<Material>();
    grey->set_color({0.6f, 0.6f, 0.65f, 1});
    const PrimitiveType shapes[] = {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Cylinder};
    for (int i = 0; i < 1000; ++i) {
        auto* go = GameObject::Create("Prop " + std::to_string(i));
        go->transform()->set_position({static_cast<float>(i % 40) * 3.f - 60.f, 0, static_cast<float>(i / 40) * 3.f});
        go->AddComponent<MeshFilter>()->sharedMesh = Mesh::Primitive(shapes[i % 3]);
        go->AddComponent<MeshRenderer>()->set_sharedMaterial(grey);
    }
    auto* canvas = GameObject::Create("Hud");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    for (int i = 0; i < 200; ++i) {
        auto* w = GameObject::Create("Widget " + std::to_string(i), canvas->transform());
        auto* rt = w->AddComponent<RectTransform>();
        rt->set_sizeDelta({60, 24});
        rt->set_anchoredPosition({static_cast<float>(i % 20) * 64.f - 600.f, static_cast<float>(i / 20) * 28.f - 140.f});
        if (i % 2) {
            auto* t = w->AddComponent<Text>();
            t->text = "Stop " + std::to_string(i);
            t->fontSize = 14;
        } else {
            w->AddComponent<Image>()->color = {0.2f, 0.4f, 0.8f, 0.8f};
        }
    }
}

void BM_WindowDraw(benchmark::State& state) {
    auto window = citybus::bench::OpenBenchWindow(state);
    if (!window) return;
    MainLoop::Reset();
    BuildScene();
    MainLoop::Step();
    citybus::bench::DrawFrames(state, *window);
    window.reset();
    MainLoop::Reset();
}
BENCHMARK(BM_WindowDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
