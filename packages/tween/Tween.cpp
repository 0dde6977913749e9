#include "packages/tween/Tween.h"

#include <cmath>

#include "engine/core/Time.h"

namespace tween {

namespace {
// Frame times are floats; sixty of them must still add up to one second.
constexpr double Epsilon = 1e-5;
}

Tween::Tween(float duration, std::function<void()> startup, std::function<void(float)> apply)
    : duration_(duration < 0.f ? 0.f : duration),
      startup_(std::move(startup)),
      apply_(std::move(apply)),
      createdFrame_(engine::Time::frameCount) {}

Tween::Ptr Tween::SetEase(Ease ease) { ease_ = ease; return shared_from_this(); }
Tween::Ptr Tween::SetDelay(float seconds) { delay_ = seconds < 0.f ? 0.f : seconds; return shared_from_this(); }
Tween::Ptr Tween::SetLoops(int loops, LoopType type) {
    loops_ = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    loopType_ = type;
    return shared_from_this();
}
Tween::Ptr Tween::SetUpdate(bool unscaledTime) { unscaled_ = unscaledTime; return shared_from_this(); }
Tween::Ptr Tween::SetId(std::string id) { id_ = std::move(id); return shared_from_this(); }

Tween::Ptr Tween::SetTarget(engine::Object* target) {
    if (!target) return SetTarget(nullptr, nullptr);
    std::weak_ptr<bool> token = target->LifeToken();
    return SetTarget(target, [token] {
        auto alive = token.lock();
        return alive && *alive;
    });
}

Tween::Ptr Tween::SetTarget(const void* key, std::function<bool()> alive) {
    targetKey_ = key;
    targetAlive_ = std::move(alive);
    return shared_from_this();
}

Tween::Ptr Tween::OnStart(std::function<void()> fn) { onStart_ = std::move(fn); return shared_from_this(); }
Tween::Ptr Tween::OnUpdate(std::function<void()> fn) { onUpdate_ = std::move(fn); return shared_from_this(); }
Tween::Ptr Tween::OnComplete(std::function<void()> fn) { onComplete_ = std::move(fn); return shared_from_this(); }
Tween::Ptr Tween::OnKill(std::function<void()> fn) { onKill_ = std::move(fn); return shared_from_this(); }

void Tween::Start() {
    started_ = true;
    if (startup_) startup_();
    if (onStart_) onStart_();
}

void Tween::ApplyProgress(float t) {
    if (apply_) apply_(Easing::Evaluate(ease_, t));
}

float Tween::EndProgress() const {
    return loopType_ == LoopType::Yoyo && loops_ > 0 && loops_ % 2 == 0 ? 0.f : 1.f;
}

void Tween::Finish(bool runComplete) {
    active_ = false;
    auto keep = shared_from_this();  // callbacks may drop the last handle
    if (runComplete) {
        completed_ = true;
        if (onComplete_) onComplete_();
    }
    if (onKill_) onKill_();
}

void Tween::Kill(bool complete) {
    if (!active_) return;
    if (complete && TargetAlive()) {
        if (!started_) Start();
        if (loops_ > 0) completedLoops_ = loops_;
        ApplyProgress(loops_ < 0 ? 1.f : EndProgress());
        Finish(true);
        return;
    }
    Finish(false);
}

bool Tween::Advance(float scaledDelta, float unscaledDelta) {
    if (!active_) return false;
    if (!TargetAlive()) {  // its object is gone: stop quietly
        active_ = false;
        return false;
    }
    if (paused_) return true;
    elapsed_ += unscaled_ ? unscaledDelta : scaledDelta;
    if (elapsed_ + Epsilon < delay_) return true;
    if (!started_) Start();
    if (!active_) return false;
    const double played = std::max(0.0, elapsed_ - delay_);
    if (duration_ <= 0.f) {
        completedLoops_ = loops_ < 0 ? 0 : loops_;
        ApplyProgress(EndProgress());
        if (onUpdate_) onUpdate_();
        if (loops_ < 0) return active_;
        if (active_) Finish(true);
        return false;
    }
    const int done = static_cast<int>(std::floor((played + Epsilon) / duration_));
    if (loops_ >= 0 && done >= loops_) {
        completedLoops_ = loops_;
        ApplyProgress(EndProgress());
        if (onUpdate_) onUpdate_();
        if (active_) Finish(true);
        return false;
    }
    completedLoops_ = done;
    float t = static_cast<float>(std::max(0.0, played - done * static_cast<double>(duration_)) / duration_);
    if (loopType_ == LoopType::Yoyo && done % 2 == 1) t = 1.f - t;
    ApplyProgress(t);
    if (onUpdate_) onUpdate_();
    return active_;
}

}  // namespace tween
