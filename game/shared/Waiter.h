#pragma once
// Delayed actions for code that has no component of its own. They run on the persistent routine
// runner, so they survive scene loads; a delay cannot be cancelled.
#include <functional>

#include "engine/Engine.h"

namespace game {

class Waiter {
public:
    using Action = std::function<void()>;

    // After `frameToWait` frames; 0 or less runs the action inside the call.
    static void Wait(int frameToWait, Action action);
    // After `frameToWait` end-of-frame points; 0 or less runs it inside the call.
    static void WaitEndOfFrame(int frameToWait, Action action);
    // After `secondToWait` seconds of real time (so also while paused), never in this frame.
    static void Wait(float secondToWait, Action action);

    // The same, skipped when `owner` has been destroyed by then, so a late action never touches
    // an object that is gone.
    static void Wait(int frameToWait, Action action, const engine::Object* owner);
    static void WaitEndOfFrame(int frameToWait, Action action, const engine::Object* owner);
    static void Wait(float secondToWait, Action action, const engine::Object* owner);

    // The routines behind the three, for callers that step them in a routine of their own.
    static engine::Routine ExecuteWait(int frameToWait, Action action);
    static engine::Routine ExecuteWaitEndOfFrame(int frameToWait, Action action);
    static engine::Routine ExecuteWaitSecond(float secondToWait, Action action);

private:
    static Action Guarded(Action action, const engine::Object* owner);
};

}  // namespace game
