#pragma once
// One running animation of a value. Made by the Tweens factories; configured with the chainable
// setters (tween->SetEase(...)->OnComplete(...)); advanced by the TweenRunner from the frame after
// it was made. The start value is read when the delay has passed.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "packages/tween/Ease.h"

namespace tween {

enum class LoopType { Restart, Yoyo };

class Tween : public std::enable_shared_from_this<Tween> {
public:
    using Ptr = std::shared_ptr<Tween>;

    // `startup` reads the start value; `apply` sets the value for an eased progress (0 start, 1 end).
    Tween(float duration, std::function<void()> startup, std::function<void(float)> apply);

    Ptr SetEase(Ease ease);
    Ptr SetDelay(float seconds);
    // loops: how many times it plays (-1 for ever); Yoyo plays every second loop backwards.
    Ptr SetLoops(int loops, LoopType type = LoopType::Restart);
    // true: unscaled time, so the tween runs while the time scale is 0.
    Ptr SetUpdate(bool unscaledTime);
    Ptr SetId(std::string id);
    // Kills by target find it; once the object is destroyed the tween stops without callbacks.
    Ptr SetTarget(engine::Object* target);
    template <class T>
    Ptr SetTarget(const std::shared_ptr<T>& asset) {
        std::weak_ptr<T> weak = asset;
        return SetTarget(asset.get(), [weak] { return !weak.expired(); });
    }
    Ptr SetTarget(const void* key, std::function<bool()> alive);
    Ptr OnStart(std::function<void()> fn);
    Ptr OnUpdate(std::function<void()> fn);
    Ptr OnComplete(std::function<void()> fn);
    Ptr OnKill(std::function<void()> fn);

    // complete: jump to the end value and run OnComplete first.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause() { paused_ = true; }
    void Play() { paused_ = false; }

    bool IsActive() const { return active_; }
    bool IsPlaying() const { return active_ && !paused_; }
    bool IsComplete() const { return completed_; }
    float Duration() const { return duration_; }
    float Delay() const { return delay_; }
    int Loops() const { return loops_; }
    int CompletedLoops() const { return completedLoops_; }
    const std::string& id() const { return id_; }
    const void* target() const { return targetKey_; }
    bool isUnscaled() const { return unscaled_; }
    long long createdFrame() const { return createdFrame_; }

    // The runner's step; answers whether the tween is still active.
    bool Advance(float scaledDelta, float unscaledDelta);

private:
    friend class TweenRunner;
    void Discard() { active_ = false; }  // the world it ran in is gone: no callbacks
    bool TargetAlive() const { return !targetAlive_ || targetAlive_(); }
    void Start();
    void ApplyProgress(float t);
    float EndProgress() const;
    void Finish(bool runComplete);

    float duration_;
    float delay_ = 0.f;
    Ease ease_ = Ease::OutQuad;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    bool unscaled_ = false;
    std::string id_;
    const void* targetKey_ = nullptr;
    std::function<bool()> targetAlive_;
    std::function<void()> startup_;
    std::function<void(float)> apply_;
    std::function<void()> onStart_, onUpdate_, onComplete_, onKill_;
    double elapsed_ = 0.0;
    int completedLoops_ = 0;
    bool started_ = false;
    bool active_ = true;
    bool paused_ = false;
    bool completed_ = false;
    long long createdFrame_;
};

}  // namespace tween
