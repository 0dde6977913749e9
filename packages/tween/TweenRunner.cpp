/*
 * Holds the shared list of tweens and steps it from an engine object that registration creates
 * when there is none. Update advances a snapshot of the list and then drops inactive entries;
 * OnDestroy empties it.
 */
#include "packages/tween/TweenRunner.h"

#include <exception>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace tween {

void TweenRunner::EnsureRunner() {
    if (instance_) return;
    engine::GameObject* go = engine::GameObject::Create("[Tweens]");
    engine::Object::DontDestroyOnLoad(go);
    instance_ = go->AddComponent<TweenRunner>();
}

void TweenRunner::Register(const Tween::Ptr& t) {
    EnsureRunner();
    tweens_.push_back(t);
}

void TweenRunner::Update() {
    const auto frame = engine::Time::frameCount;
    auto batch = tweens_;  // callbacks may start or kill tweens
    for (auto& t : batch) {
        // A tween waits out its creation frame, so time that passed before it existed is not
        // counted.
        if (!t->IsActive() || t->createdFrame() >= frame) continue;
        try {
            t->Advance(engine::Time::deltaTime, engine::Time::unscaledDeltaTime);
        } catch (const std::exception& e) {
            engine::Debug::LogError(std::string("Tween callback failed: ") + e.what());
            // One throwing tween ends here without stopping the rest of the batch.
            t->Kill(false);
        }
    }
    std::erase_if(tweens_, [](const Tween::Ptr& t) { return !t->IsActive(); });
}

void TweenRunner::OnDestroy() {
    // A runner that is not the current one leaves the shared list alone.
    if (instance_.get() != this && instance_.get() != nullptr) return;
    auto dying = std::move(tweens_);
    tweens_.clear();
    for (auto& t : dying) t->Discard();
}

}  // namespace tween
