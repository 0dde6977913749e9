#pragma once
// Scenes registered by name with a builder, loaded single or additively, synchronously or in
// steps whose progress climbs to 0.9 while activation is held back.
//
// Loads and unloads run one at a time in the order they were asked for. An asynchronous load
// held at 0.9 (allowSceneActivation false) therefore holds every later load, unload and plain
// LoadScene behind it until it is allowed, as the engine the game was written for does: a
// loading screen that holds the next scene must release it before asking for anything else.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

namespace engine {

enum class LoadSceneMode { Single, Additive };

class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
public:
    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    float progress = 0.f;
    bool isDone = false;
    bool failed = false;                 // unknown scene, or the scene was not loaded
    bool allowSceneActivation = true;
    int priority = 0;
    std::vector<std::function<void(AsyncOperation&)>> completed;

    // co_await *op: resumes once it is done (also when it failed). The waiting routine holds the
    // operation itself: GCC 12 copies an lvalue that is its own awaiter, and a copy never finishes.
    struct Awaiter {
        std::shared_ptr<AsyncOperation> operation;
        bool await_ready() const noexcept { return operation->isDone; }
        void await_suspend(Routine::Handle h) const;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() { return Awaiter{shared_from_this()}; }

private:
    friend class SceneManager;
    std::string sceneName;
    LoadSceneMode mode = LoadSceneMode::Single;
    bool unload = false;
    bool started = false;
};

using SceneBuilder = std::function<void(Scene)>;

class SceneManager {
public:
    static void RegisterScene(const std::string& name, SceneBuilder builder);
    static bool IsRegistered(const std::string& name);
    // Every registered scene name, in name order.
    static std::vector<std::string> RegisteredScenes();
    // Scenes reachable by index; index 0 is the first scene of the build.
    static void SetBuildOrder(std::vector<std::string> names);
    static std::string SceneNameByBuildIndex(int index);

    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);

    static Scene GetActiveScene();
    static bool SetActiveScene(Scene scene);
    static Scene GetSceneByName(const std::string& name);
    static int sceneCount();
    static Scene GetSceneAt(int index);

    static inline std::vector<std::function<void(Scene, LoadSceneMode)>> sceneLoaded;
    static inline std::vector<std::function<void(Scene)>> sceneUnloaded;

private:
    friend class MainLoop;
    friend class World;
    // Run by the main loop at the start of a frame: the first queued operation moves on, and
    // takes effect once it may.
    static void AdvanceOperations();
    static void CancelOperations();
    static int NewScene(const std::string& name);
    static void UnloadNow(int handle);
    static void Activate(AsyncOperation& op);
    // Registrations, build order and callbacks forgotten.
    static void Reset();
};

}  // namespace engine
