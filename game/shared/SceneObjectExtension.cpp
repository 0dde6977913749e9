/*
 * Offers small helpers to list, hide and destroy scene objects, now or after a delay. The timed
 * hide is built on DelayAction, while SetKill leaves the delay to the engine's Destroy.
 */
#include "game/shared/SceneObjectExtension.h"

namespace game {

using namespace engine;

void SceneObjectExtension::KillAllChild(GameObject* go) {
    if (!go) return;
    for (Transform* child : go->transform()->children()) Object::Destroy(child->gameObject());
}

Coroutine SceneObjectExtension::DelayAction(int ms, std::function<void()> action) {
    // The lambda captures nothing and takes its values as parameters, which are copied into the
    // coroutine's frame. Captures would belong to the lambda object, which is gone once this
    // function returns.
    auto delay = [](int wait, std::function<void()> act) -> Routine {
        co_await WaitForSecondsRealtime(static_cast<float>(wait) / 1000.f);
        if (act) act();
    };
    return RoutineRunner::Run(delay(ms, std::move(action)));
}

void SceneObjectExtension::SetDisableTime(GameObject* go, float time) {
    Ref<GameObject> target = go;
    // Seconds become whole milliseconds, 1.5 giving 1500. The Ref is tested again because the
    // object may be destroyed during the wait.
    DelayAction(static_cast<int>(time * 1000.f), [target] {
        if (target) target->SetActive(false);
    });
}

void SceneObjectExtension::SetDisableTime(GameObject* go, float time, bool setActive) {
    // With setActive false the object keeps its current state, but the later hide is still
    // scheduled.
    if (setActive && go) go->SetActive(true);
    SetDisableTime(go, time);
}

void SceneObjectExtension::SetKill(GameObject* go, float time) {
    if (!go) return;
    go->SetActive(true);
    Object::Destroy(go, time);
}

std::vector<GameObject*> SceneObjectExtension::GetChilldArray(GameObject* go) { return GetChildList(go); }

std::vector<GameObject*> SceneObjectExtension::GetChildList(GameObject* go) {
    std::vector<GameObject*> out;
    if (!go) return out;
    for (Transform* child : go->transform()->children()) out.push_back(child->gameObject());
    return out;
}

}  // namespace game
