#pragma once
// Utilities on scene objects.
#include <functional>
#include <vector>

#include "engine/Engine.h"

namespace game {

class SceneObjectExtension {
public:
    // Destroys every child of `go`; the engine removes them at the end of the frame.
    static void KillAllChild(engine::GameObject* go);
    // Runs `action` after `ms` milliseconds of real time, on the main thread.
    static engine::Coroutine DelayAction(int ms, std::function<void()> action);
    static void SetDisableTime(engine::GameObject* go, float time);
    static void SetDisableTime(engine::GameObject* go, float time, bool setActive);
    static void SetKill(engine::GameObject* go, float time);
    static std::vector<engine::GameObject*> GetChilldArray(engine::GameObject* go);
    static std::vector<engine::GameObject*> GetChildList(engine::GameObject* go);
};

}  // namespace game
