/*
 * Runs an action after a number of frames, frame ends or real-time seconds. The Wait functions
 * drop an empty action and start a coroutine that holds the action until it is due. The overloads
 * with an owner first wrap the action in Guarded and then take the same path.
 */
#include "game/shared/Waiter.h"

namespace game {

using engine::Routine;

Routine Waiter::ExecuteWait(int frameToWait, Action action) {
    for (int i = 0; i < frameToWait; ++i) co_await engine::WaitForNextFrame{};
    if (action) action();
}

Routine Waiter::ExecuteWaitEndOfFrame(int frameToWait, Action action) {
    for (int i = 0; i < frameToWait; ++i) co_await engine::WaitForEndOfFrame{};
    if (action) action();
}

Routine Waiter::ExecuteWaitSecond(float secondToWait, Action action) {
    co_await engine::WaitForSecondsRealtime(secondToWait);
    if (action) action();
}

void Waiter::Wait(int frameToWait, Action action) {
    if (!action) return;
    // With nothing to wait for, the action runs inside this call, before the caller goes on.
    if (frameToWait <= 0) {
        action();
        return;
    }
    engine::RoutineRunner::Run(ExecuteWait(frameToWait, std::move(action)));
}

void Waiter::WaitEndOfFrame(int frameToWait, Action action) {
    if (!action) return;
    if (frameToWait <= 0) {
        action();
        return;
    }
    engine::RoutineRunner::Run(ExecuteWaitEndOfFrame(frameToWait, std::move(action)));
}

// The argument's type picks the overload: Wait(1, action) waits one frame, Wait(1.f, action) one
// second. Even a wait of 0 seconds goes through the coroutine.
void Waiter::Wait(float secondToWait, Action action) {
    if (!action) return;
    engine::RoutineRunner::Run(ExecuteWaitSecond(secondToWait, std::move(action)));
}

Waiter::Action Waiter::Guarded(Action action, const engine::Object* owner) {
    // An empty action must stay empty: once wrapped it would pass the callers' test and throw when
    // called.
    if (!action) return nullptr;
    if (!owner) return action;
    // The closure shares the token and not the owner, so the flag can still be read after the
    // owner is gone. It is tested when the action is due, not when it is scheduled.
    std::shared_ptr<bool> alive = owner->LifeToken();
    return [alive, action = std::move(action)] {
        if (*alive) action();
    };
}

void Waiter::Wait(int frameToWait, Action action, const engine::Object* owner) {
    Wait(frameToWait, Guarded(std::move(action), owner));
}

void Waiter::WaitEndOfFrame(int frameToWait, Action action, const engine::Object* owner) {
    WaitEndOfFrame(frameToWait, Guarded(std::move(action), owner));
}

void Waiter::Wait(float secondToWait, Action action, const engine::Object* owner) {
    Wait(secondToWait, Guarded(std::move(action), owner));
}

}  // namespace game
