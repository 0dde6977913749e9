/*
 * Keeps all named timers in one list and fires the due ones when the main loop calls FireDue.
 * Cancelling or expiring only marks an entry dead; the sweep at the end of FireDue removes it, so
 * indices stay valid while callbacks run.
 */
#include "engine/core/InvokeTimers.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

InvokeTimers& InvokeTimers::Get() {
    static InvokeTimers t;
    return t;
}

void InvokeTimers::Add(MonoBehaviour* owner, const std::string& name, float time, float rate,
                       std::function<void()> fn) {
    // A negative delay counts as zero. The life token is kept because the owner may be gone when
    // the timer comes due.
    timers_.push_back({owner, owner->LifeToken(), name, Time::time + std::max(0.f, time), rate, std::move(fn), false});
}

void InvokeTimers::Cancel(const MonoBehaviour* owner, const std::string* name) {
    for (auto& e : timers_)
        if (e.owner == owner && (!name || e.name == *name)) e.dead = true;
}

bool InvokeTimers::IsInvoking(const MonoBehaviour* owner, const std::string* name) const {
    for (const auto& e : timers_)
        if (!e.dead && e.owner == owner && *e.ownerAlive && (!name || e.name == *name)) return true;
    return false;
}

void InvokeTimers::FireDue() {
    // Timers added by a callback wait for the next frame.
    size_t count = timers_.size();
    for (size_t i = 0; i < count; ++i) {
        if (timers_[i].dead) continue;
        if (!*timers_[i].ownerAlive) { timers_[i].dead = true; continue; }
        if (Time::time + 1e-9 < timers_[i].fireAt) continue;
        // Copied, since the callback may add timers and reallocate the list under a reference.
        std::function<void()> fn = timers_[i].fn;
        MonoBehaviour* owner = timers_[i].owner;
        if (timers_[i].rate > 0) {
            // Counts from the due time, not from now, so lateness does not add up: due at 1.0 with
            // rate 0.5 and fired at 1.01, it is next due at 1.5. It fires at most once per frame.
            timers_[i].fireAt += timers_[i].rate;
        } else {
            // Marked before the call, so inside the callback IsInvoking no longer counts this
            // entry.
            timers_[i].dead = true;
        }
        World::Guard(owner, "Invoke", fn);
    }
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Entry& e) { return e.dead; }), timers_.end());
}

void InvokeTimers::Reset() { timers_.clear(); }

}  // namespace engine
