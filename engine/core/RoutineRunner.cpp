/*
 * Keeps one runner object outside the scenes and makes a new one if the old is gone or queued for
 * destruction.
 */
#include "engine/core/RoutineRunner.h"

#include "engine/core/GameObject.h"

namespace engine {

RoutineRunner* RoutineRunner::Instance() {
    static Ref<RoutineRunner> instance;
    if (!instance || instance->destroyQueued()) {
        GameObject* go = GameObject::Create("[RoutineRunner]");
        Object::DontDestroyOnLoad(go);
        instance = go->AddComponent<RoutineRunner>();
    }
    return instance;
}

}  // namespace engine
