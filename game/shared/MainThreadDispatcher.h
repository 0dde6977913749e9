#pragma once
// A queue of actions that any thread may fill and the main thread runs once a frame.
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/Engine.h"

namespace game {

class MainThreadDispatcher : public engine::MonoBehaviour {
public:
    static inline engine::Ref<MainThreadDispatcher> instance;
    static inline std::vector<std::function<void()>> queuedMethods;   // guarded by queueLock
    static inline std::vector<std::function<void()>> cQueuedMethods;  // main thread only
    static inline std::atomic<bool> isFree{true};
    static inline std::mutex queueLock;

    static void Init();
    // Any thread. The dispatcher itself is only ever created on the main thread.
    static void Execute(std::function<void()> action);

    void Update() override;
    void OnDisable() override;
};

}  // namespace game
