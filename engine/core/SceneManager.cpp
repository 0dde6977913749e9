/*
 * Queues scene loads and unloads and carries them out one at a time from AdvanceOperations. A
 * request only checks the name and appends an AsyncOperation. Once that reaches the front and may
 * take effect, Activate removes or builds scenes in World, after which the operation is marked
 * done and its callbacks run. Registry holds the builders, build order, queue and handle counter,
 * while the loaded scenes live in World. There, scenes and loadOrder must change together, since
 * lookups go from one to the other.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <deque>
#include <map>

#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

namespace {

struct Registry {
    std::map<std::string, SceneBuilder> builders;
    std::vector<std::string> buildOrder;
    std::deque<std::shared_ptr<AsyncOperation>> operations;
    int nextHandle = 1;
};

Registry& Reg() {
    static Registry r;
    return r;
}

// The result never enters the queue. It is done on return, so a co_await on it goes straight on,
// but callbacks added to completed afterwards are not called.
std::shared_ptr<AsyncOperation> FailedOperation(const std::string& what) {
    Debug::LogError(what);
    auto op = std::make_shared<AsyncOperation>();
    op->failed = true;
    op->isDone = true;
    op->progress = 0.f;
    return op;
}

}  // namespace

void AsyncOperation::Awaiter::await_suspend(Routine::Handle h) const {
    // Begun a frame back, so an operation finished this frame resumes the routine at once.
    h.promise().wait =
        WaitSpec{WaitKind::Until, 0, [op = operation] { return op->isDone; }, Time::frameCount - 1};
}

void SceneManager::RegisterScene(const std::string& name, SceneBuilder builder) {
    Reg().builders[name] = std::move(builder);
}

bool SceneManager::IsRegistered(const std::string& name) { return Reg().builders.count(name) > 0; }

std::vector<std::string> SceneManager::RegisteredScenes() {
    std::vector<std::string> out;
    for (const auto& [name, builder] : Reg().builders) out.push_back(name);
    return out;
}

void SceneManager::SetBuildOrder(std::vector<std::string> names) { Reg().buildOrder = std::move(names); }

std::string SceneManager::SceneNameByBuildIndex(int index) {
    auto& order = Reg().buildOrder;
    if (index < 0 || index >= static_cast<int>(order.size())) return {};
    return order[static_cast<size_t>(index)];
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    if (!IsRegistered(name)) {
        return FailedOperation("Scene '" + name +
                               "' couldn't be loaded because it has not been added to the build settings");
    }
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = name;
    op->mode = mode;
    Reg().operations.push_back(op);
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
    // A negative priority lets AdvanceOperations activate the load without the progress steps,
    // though it still waits behind earlier requests.
    if (!op->failed) op->priority = -1;
}

void SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    auto op = LoadSceneAsync(buildIndex, mode);
    if (!op->failed) op->priority = -1;
}

// Accepts only a scene that is loaded now, so one whose load is still queued is refused. An
// accepted scene may be gone by its turn, for example after a single load ahead of it; Activate
// then marks the operation failed.
std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
    if (!GetSceneByName(name).IsValid()) return FailedOperation("Scene to unload is not loaded: '" + name + "'");
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = name;
    op->unload = true;
    Reg().operations.push_back(op);
    return op;
}

Scene SceneManager::GetActiveScene() { return Scene(World::Get().activeScene); }

bool SceneManager::SetActiveScene(Scene scene) {
    if (!scene.IsValid() || scene.handle() < 0) return false;
    World::Get().activeScene = scene.handle();
    return true;
}

// When several loaded scenes share the name, the one loaded first is returned.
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

// ---------------------------------------------------------------- loading

int SceneManager::NewScene(const std::string& name) {
    World& w = World::Get();
    int h = Reg().nextHandle++;
    SceneData d;
    d.handle = h;
    d.name = name;
    auto& order = Reg().buildOrder;
    auto it = std::find(order.begin(), order.end(), name);
    d.buildIndex = it == order.end() ? -1 : static_cast<int>(it - order.begin());
    w.scenes[h] = d;
    w.loadOrder.push_back(h);
    if (w.activeScene == 0 || !w.scenes.count(w.activeScene)) w.activeScene = h;
    return h;
}

void SceneManager::UnloadNow(int handle) {
    World& w = World::Get();
    auto it = w.scenes.find(handle);
    if (it == w.scenes.end()) return;
    // A copy, so the loop is not disturbed if DestroyTree changes the scene's own list.
    auto roots = it->second.roots;
    for (GameObject* g : roots)
        if (g->IsAlive()) w.DestroyTree(g);
    w.scenes.erase(handle);
    w.loadOrder.erase(std::remove(w.loadOrder.begin(), w.loadOrder.end(), handle), w.loadOrder.end());
    // The longest-loaded scene that remains takes over; 0 means that no scene is active.
    if (w.activeScene == handle) w.activeScene = w.loadOrder.empty() ? 0 : w.loadOrder.front();
    // The scene is already erased here, so callbacks receive a handle that is no longer valid and
    // whose name reads as empty.
    for (auto& cb : sceneUnloaded) World::Guard(nullptr, "sceneUnloaded", [&] { cb(Scene(handle)); });
}

void SceneManager::Activate(AsyncOperation& op) {
    World& w = World::Get();
    if (op.unload) {
        Scene s = GetSceneByName(op.sceneName);
        if (s.IsValid()) {
            UnloadNow(s.handle());
        } else {
            op.failed = true;
        }
        return;
    }
    if (op.mode == LoadSceneMode::Single) {
        // UnloadNow erases from loadOrder, so the loop walks a copy.
        auto loaded = w.loadOrder;
        for (int h : loaded) UnloadNow(h);
        w.activeScene = 0;
    }
    int h = NewScene(op.sceneName);
    if (op.mode == LoadSceneMode::Single) w.activeScene = h;
    int previousBuilding = w.buildingScene;
    w.buildingScene = h;
    w.BeginBuild();
    // The builder is looked up only now, so registering the name again after the request changes
    // what gets built.
    World::Guard(nullptr, "scene builder", [&] { Reg().builders[op.sceneName](Scene(h)); });
    w.EndBuild();
    w.buildingScene = previousBuilding;
    for (auto& cb : sceneLoaded) World::Guard(nullptr, "sceneLoaded", [&] { cb(Scene(h), op.mode); });
}

void SceneManager::AdvanceOperations() {
    auto& operations = Reg().operations;
    if (operations.empty()) return;
    auto op = operations.front();
    if (op->unload || op->progress >= 0.9f || op->priority < 0) {
        if (op->unload || op->allowSceneActivation) {
            // Removed before Activate, so a builder or callback that queues or cancels operations
            // works on a queue without this one; the local pointer keeps the operation alive.
            operations.pop_front();
            Activate(*op);
            op->progress = 1.f;
            op->isDone = true;
            for (auto& cb : op->completed) World::Guard(nullptr, "load completed", [&] { cb(*op); });
        }
    } else {
        // From 0, three calls give 0.3, 0.6 and 0.9, and the fourth activates the scene. The clamp
        // lands on exactly the 0.9f tested above, whatever the sum rounds to.
        op->progress = std::min(0.9f, op->progress + 0.3f);
    }
}

// The dropped operations stay not done and their completed callbacks do not run, so a routine
// awaiting one is not resumed by it.
void SceneManager::CancelOperations() { Reg().operations.clear(); }

void SceneManager::Reset() {
    // Drops queued operations as well. Handles start again at 1, so a Scene kept from before can
    // match a scene loaded later.
    Reg() = Registry{};
    sceneLoaded.clear();
    sceneUnloaded.clear();
}

}  // namespace engine
