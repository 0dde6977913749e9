/*
 * Turns each co_await into a WaitSpec in the suspended routine's promise, which the passes of
 * RoutineScheduler later test to decide when to resume it.
 */
#include "engine/core/Routine.h"

#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"

namespace engine {

// The scheduler takes over the child's frame and destroys it when the child ends, so the shared
// state is fetched first: a child that finishes inside StartChild leaves no promise to read.
bool Routine::await_suspend(Handle parent) {
    Handle child = Release();
    auto state = child.promise().state;
    RoutineScheduler::Get().StartChild(parent.promise().owner, child);
    if (state->done || state->stopped) return false;  // finished at once: carry on
    parent.promise().wait = WaitSpec{WaitKind::Child, 0, [state] { return state->done || state->stopped; }, 0};
    return true;
}

namespace {
void SetWait(Routine::Handle h, WaitKind kind, double until, std::function<bool()> pred, long long frame) {
    h.promise().wait = WaitSpec{kind, until, std::move(pred), frame};
}
}  // namespace

void WaitForNextFrame::await_suspend(Routine::Handle h) const {
    SetWait(h, WaitKind::NextFrame, 0, nullptr, Time::frameCount);
}
// After four passes this stores 4, so pass 5 resumes the routine; a wait begun inside pass 5
// stores 5 and lasts until pass 6.
void WaitForEndOfFrame::await_suspend(Routine::Handle h) const {
    SetWait(h, WaitKind::EndOfFrame, 0, nullptr, RoutineScheduler::Get().EndOfFramePass());
}
void WaitForFixedUpdate::await_suspend(Routine::Handle h) const {
    SetWait(h, WaitKind::FixedUpdate, 0, nullptr, RoutineScheduler::Get().FixedPass());
}
// At time 2.0 in frame 100, a wait of 0.5 is due at 2.5, and frame 101 is the earliest that can
// end it, even for a wait of 0.
void WaitForSeconds::await_suspend(Routine::Handle h) const {
    SetWait(h, WaitKind::Seconds, Time::time + seconds, nullptr, Time::frameCount);
}
void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    SetWait(h, WaitKind::SecondsRealtime, Time::unscaledTime + seconds, nullptr, Time::frameCount);
}
void WaitUntil::await_suspend(Routine::Handle h) const {
    SetWait(h, WaitKind::Until, 0, predicate, Time::frameCount);
}
void WaitWhile::await_suspend(Routine::Handle h) const {
    auto p = predicate;
    SetWait(h, WaitKind::Until, 0, [p] { return !p(); }, Time::frameCount);
}

}  // namespace engine
