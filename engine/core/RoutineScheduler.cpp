/*
 * Runs a routine up to its first wait as soon as it is started, then resumes it from passes made
 * after a fixed step, after Update and at the end of a frame. An entry owns its coroutine frame
 * and shares a RoutineState with whoever waits, so the outcome outlives the frame. Ended entries
 * stay in the vector as dead slots, because a pass and Resume find routines by index. Compact
 * removes those slots and shifts the rest, so it must run between passes.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

RoutineScheduler& RoutineScheduler::Get() {
    static RoutineScheduler s;
    return s;
}

Coroutine RoutineScheduler::Start(MonoBehaviour* owner, Routine routine) {
    if (!routine.Valid()) return {};
    if (!owner->gameObject()->activeInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the game object '" + owner->gameObject()->name +
                        "' is inactive!");
        return {};
    }
    Routine::Handle h = routine.Release();
    h.promise().owner = owner;
    auto state = h.promise().state;
    routines_.push_back({h, owner, owner->LifeToken(), state, false});
    Resume(routines_.size() - 1);
    return Coroutine(state);
}

void RoutineScheduler::StartChild(MonoBehaviour* owner, Routine::Handle h) {
    h.promise().owner = owner;
    routines_.push_back({h, owner, owner ? owner->LifeToken() : nullptr, h.promise().state, false});
    Resume(routines_.size() - 1);
}

// Runs one slot to its next suspension or its end. Calls nest when a routine starts another, so
// running_ is saved and put back.
void RoutineScheduler::Resume(size_t index) {
    Routine::Handle h = routines_[index].h;
    Routine::Handle previous = running_;
    running_ = h;
    h.promise().wait = WaitSpec{};
    h.resume();
    running_ = previous;
    // The vector may have grown while the routine ran.
    Entry& e = routines_[index];
    if (e.dead) {  // stopped from inside itself
        h.destroy();
        e.h = {};
        return;
    }
    if (h.done()) {
        if (h.promise().error) {
            try {
                std::rethrow_exception(h.promise().error);
            } catch (const std::exception& ex) {
                Debug::LogError(std::string(ex.what()) + " (in a routine of " +
                                (e.owner && *e.ownerAlive ? e.owner->gameObject()->name : std::string("?")) + ")");
            } catch (...) {
                Debug::LogError("unknown exception (in a routine)");
            }
        }
        // Set after an exception too, so a waiting parent goes on; the exception is logged here
        // and not passed to it.
        e.state->done = true;
        e.dead = true;
        h.destroy();
        e.h = {};
    }
}

// A routine cannot be destroyed while it runs; it is freed when it next suspends.
void RoutineScheduler::Kill(Entry& e) {
    e.dead = true;
    e.state->stopped = true;
    if (e.h && e.h != running_) {
        e.h.destroy();
        e.h = {};
    }
}

// Stops just the routine with this state. A child it was waiting for has a state of its own and
// runs on until it ends, is stopped or loses its owner.
void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& state) {
    for (auto& e : routines_)
        if (!e.dead && e.state == state) Kill(e);
}

void RoutineScheduler::StopAll(const MonoBehaviour* owner) {
    for (auto& e : routines_)
        if (!e.dead && e.owner == owner) Kill(e);
}

template <class Ready>
void RoutineScheduler::ResumePass(Ready ready) {
    // Fixed before the loop, so routines started during this pass are first tested in a later one.
    size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        if (routines_[i].dead || !routines_[i].h) continue;
        if (routines_[i].ownerAlive && !*routines_[i].ownerAlive) {
            Kill(routines_[i]);
            continue;
        }
        const WaitSpec& w = routines_[i].h.promise().wait;
        // A finished child is noticed in whichever pass comes next. Its slot lies after its
        // parent's: if the child in slot 5 ends during the after-Update pass, the parent in slot 2
        // was already tested and resumes in the following pass, such as the end of the frame.
        bool go = w.kind == WaitKind::Child ? w.predicate() : ready(w);
        if (go) Resume(i);
    }
}

void RoutineScheduler::ResumeAfterFixedStep() {
    long long pass = ++fixedPass_;
    ResumePass([pass](const WaitSpec& w) { return w.kind == WaitKind::FixedUpdate && w.frame < pass; });
}

void RoutineScheduler::ResumeAfterUpdate() {
    long long frame = Time::frameCount;
    ResumePass([frame](const WaitSpec& w) {
        switch (w.kind) {
            case WaitKind::None:
            case WaitKind::NextFrame: return w.frame < frame;
            // The small tolerance keeps rounding in the game time from costing one more frame.
            case WaitKind::Seconds: return w.frame < frame && Time::time >= w.until - 1e-9;
            case WaitKind::SecondsRealtime: return w.frame < frame && Time::unscaledTime >= w.until - 1e-9;
            case WaitKind::Until: return w.frame < frame && w.predicate && w.predicate();
            default: return false;
        }
    });
}

void RoutineScheduler::ResumeAtEndOfFrame() {
    long long eof = ++endOfFramePass_;
    ResumePass([eof](const WaitSpec& w) { return w.kind == WaitKind::EndOfFrame && w.frame < eof; });
}

void RoutineScheduler::Compact() {
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const Entry& e) { return e.dead && !e.h; }),
                    routines_.end());
}

// Must be called from outside any routine, since it destroys each remaining frame and a coroutine
// may not be destroyed while it runs.
void RoutineScheduler::Reset() {
    for (auto& e : routines_)
        if (e.h) e.h.destroy();
    routines_.clear();
    running_ = {};
    fixedPass_ = 0;
    endOfFramePass_ = 0;
}

}  // namespace engine
