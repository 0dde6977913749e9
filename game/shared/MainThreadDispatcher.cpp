/*
 * Collects actions from any thread under a lock and runs them in Update. The queue is static, so
 * actions can wait in it before a dispatcher exists and after one is gone.
 */
#include "game/shared/MainThreadDispatcher.h"

namespace game {

using namespace engine;

void MainThreadDispatcher::Init() {
    // Several threads may each post an Init before the first has run; the later ones end here.
    if (instance) return;
    GameObject* go = GameObject::Create("MainThreadDispatcher");
    Object::DontDestroyOnLoad(go);
    instance = go->AddComponent<MainThreadDispatcher>();
}

void MainThreadDispatcher::Execute(std::function<void()> action) {
    if (!instance) {
        if (MainLoop::IsMainThread()) {
            Init();
        } else {
            MainLoop::Post([] { Init(); });
        }
    }
    std::lock_guard lock(queueLock);
    queuedMethods.push_back(std::move(action));
    // Set under the same lock as the push, so the flag and the queue change together.
    isFree = false;
}

void MainThreadDispatcher::Update() {
    if (isFree) return;
    cQueuedMethods.clear();
    {
        std::lock_guard lock(queueLock);
        // The swap keeps the lock short. Actions run after it is released, so one may call Execute
        // itself; what it adds runs in the next Update.
        cQueuedMethods.swap(queuedMethods);
        isFree = true;
    }
    // One failing action must not cost the rest of its batch.
    for (auto& action : cQueuedMethods) {
        if (!action) continue;
        try {
            action();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("MainThreadDispatcher action failed: ") + e.what());
        } catch (...) {
            Debug::LogError("MainThreadDispatcher action failed");
        }
    }
    cQueuedMethods.clear();
}

void MainThreadDispatcher::OnDisable() {
    // Forgets this dispatcher, so that the next Execute creates a new one.
    if (instance.get() == this) instance = nullptr;
}

}  // namespace game
