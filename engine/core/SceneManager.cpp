#include "engine/core/SceneManager.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/core/Debug.h"
#include "engine/core/MainLoop.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

// ---------------------------------------------------------------- Scene

bool Scene::IsValid() const { return World::Get().scenes.count(handle_) > 0; }
bool Scene::isLoaded() const { return IsValid(); }
std::string Scene::name() const {
    auto& s = World::Get().scenes;
    auto it = s.find(handle_);
    return it == s.end() ? std::string() : it->second.name;
}
int Scene::buildIndex() const {
    auto& s = World::Get().scenes;
    auto it = s.find(handle_);
    return it == s.end() ? -1 : it->second.buildIndex;
}
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    auto& s = World::Get().scenes;
    auto it = s.find(handle_);
    if (it == s.end()) return {};
    std::vector<GameObject*> out;
    for (GameObject* g : it->second.roots)
        if (!g->destroyQueued()) out.push_back(g);
    return out;
}

// ---------------------------------------------------------------- SceneManager

void SceneManager::RegisterScene(const std::string& name, SceneBuilder builder) {
    World::Get().builders[name] = std::move(builder);
}

bool SceneManager::IsRegistered(const std::string& name) { return World::Get().builders.count(name) > 0; }

void SceneManager::SetBuildOrder(std::vector<std::string> names) { World::Get().buildOrder = std::move(names); }

std::string SceneManager::SceneNameByBuildIndex(int index) {
    auto& order = World::Get().buildOrder;
    if (index < 0 || index >= static_cast<int>(order.size())) return {};
    return order[static_cast<size_t>(index)];
}

static std::shared_ptr<AsyncOperation> FailedOperation(const std::string& what) {
    Debug::LogError(what);
    auto op = std::make_shared<AsyncOperation>();
    op->failed = true;
    op->isDone = true;
    op->progress = 0.f;
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    if (!IsRegistered(name)) {
        return FailedOperation("Scene '" + name +
                               "' couldn't be loaded because it has not been added to the build settings");
    }
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = name;
    op->mode = mode;
    World::Get().operations.push_back(op);
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    std::string name = SceneNameByBuildIndex(buildIndex);
    if (name.empty()) {
        return FailedOperation("Scene with build index " + std::to_string(buildIndex) +
                               " couldn't be loaded because it is not in the build order");
    }
    return LoadSceneAsync(name, mode);
}

// A plain load takes effect at the start of the next frame, never in the middle of a callback.
void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    auto op = LoadSceneAsync(name, mode);
    if (!op->failed) op->priority = -1;
}

void SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    auto op = LoadSceneAsync(buildIndex, mode);
    if (!op->failed) op->priority = -1;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
    if (!GetSceneByName(name).IsValid()) return FailedOperation("Scene to unload is not loaded: '" + name + "'");
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = name;
    op->unload = true;
    World::Get().operations.push_back(op);
    return op;
}

Scene SceneManager::GetActiveScene() { return Scene(World::Get().activeScene); }

bool SceneManager::SetActiveScene(Scene scene) {
    if (!scene.IsValid() || scene.handle() < 0) return false;
    World::Get().activeScene = scene.handle();
    return true;
}

Scene SceneManager::GetSceneByName(const std::string& name) {
    auto& w = World::Get();
    for (int h : w.loadOrder)
        if (w.scenes[h].name == name) return Scene(h);
    return Scene();
}

int SceneManager::sceneCount() { return static_cast<int>(World::Get().loadOrder.size()); }

Scene SceneManager::GetSceneAt(int index) {
    auto& order = World::Get().loadOrder;
    if (index < 0 || index >= static_cast<int>(order.size())) return Scene();
    return Scene(order[static_cast<size_t>(index)]);
}

// ---------------------------------------------------------------- MainLoop

namespace {
std::atomic<std::thread::id> g_mainThread{std::this_thread::get_id()};
}

void MainLoop::Step(int frames) {
    g_mainThread = std::this_thread::get_id();
    for (int i = 0; i < frames; ++i) World::Get().Frame();
}

bool MainLoop::IsMainThread() { return g_mainThread.load() == std::this_thread::get_id(); }

void MainLoop::RunFor(double seconds) {
    g_mainThread = std::this_thread::get_id();
    double end = Time::unscaledTime + seconds - 1e-9;
    while (Time::unscaledTime < end) World::Get().Frame();
}

bool MainLoop::RunUntil(const std::function<bool()>& done, double maxSeconds) {
    g_mainThread = std::this_thread::get_id();
    double end = Time::unscaledTime + maxSeconds;
    while (!done()) {
        if (Time::unscaledTime >= end) return false;
        World::Get().Frame();
    }
    return true;
}

void MainLoop::Post(std::function<void()> fn) { World::Get().Post(std::move(fn)); }
bool MainLoop::HasPosted() { return World::Get().HasPosted(); }

void MainLoop::SetPhysicsStepper(std::function<void(float)> step, std::function<void()> reset) {
    World::Get().physicsStep = std::move(step);
    World::Get().physicsReset = std::move(reset);
}

void MainLoop::Reset() { World::Get().Reset(); }

}  // namespace engine
