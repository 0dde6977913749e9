#include "game/ads/FullScreenAdHold.h"

#include "engine/core/Time.h"

namespace game {

void FullScreenAdHold::Hold() {
    if (holds_++ > 0) return;
    savedTimeScale_ = engine::Time::timeScale;
    engine::Time::timeScale = 0.f;
    changed.Invoke(true);
}

void FullScreenAdHold::Release() {
    if (holds_ == 0) return;
    if (--holds_ > 0) return;
    if (engine::Time::timeScale == 0.f) engine::Time::timeScale = savedTimeScale_;
    changed.Invoke(false);
}

void FullScreenAdHold::Reset() {
    holds_ = 0;
    savedTimeScale_ = 1.f;
}

}  // namespace game
