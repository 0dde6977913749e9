#pragma once
// The hidden, persistent object that advances every tween once per frame. Made on first use;
// a fresh engine (MainLoop::Reset) destroys it with the tweens it ran, and the next tween makes
// a new one.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "packages/tween/Tween.h"

namespace tween {

class TweenRunner : public engine::MonoBehaviour {
public:
    static void Register(const Tween::Ptr& t);
    static const std::vector<Tween::Ptr>& Active() { return tweens_; }

    void Update() override;
    void OnDestroy() override;

private:
    static void EnsureRunner();
    static inline engine::Ref<TweenRunner> instance_;
    static inline std::vector<Tween::Ptr> tweens_;
};

}  // namespace tween
