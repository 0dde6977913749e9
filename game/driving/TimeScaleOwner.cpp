#include "game/driving/TimeScaleOwner.h"

#include "engine/core/MainLoop.h"
#include "engine/core/Time.h"

namespace game {

void TimeScaleOwner::Hold(const std::string& reason) {
    // A fresh run holds nothing: the holds go with the engine's reset.
    static const bool hooked = [] {
        engine::MainLoop::AddResetHook("TimeScaleOwner", [] { holds_.clear(); });
        return true;
    }();
    (void)hooked;
    holds_[reason] += 1;
    Apply();
}

void TimeScaleOwner::Release(const std::string& reason) {
    auto it = holds_.find(reason);
    if (it != holds_.end() && --it->second <= 0) holds_.erase(it);
    Apply();
}

void TimeScaleOwner::ReleaseAll() {
    holds_.clear();
    Apply();
}

bool TimeScaleOwner::IsHeld(const std::string& reason) { return holds_.count(reason) > 0; }

bool TimeScaleOwner::IsFrozen() { return !holds_.empty(); }

void TimeScaleOwner::Apply() { engine::Time::timeScale = holds_.empty() ? 1.f : 0.f; }

}  // namespace game
