/*
 * Drives the engine one frame at a time. Step, RunFor and RunUntil differ in when they stop; each
 * calls Frame, which advances the clocks and then runs the stages in a fixed order. Time comes
 * from frameDelta and not from a real clock, so simulated time can run faster or slower than real
 * time. Post hands work to the next frame under a mutex, while the hook lists have no lock and
 * must be changed on the loop's thread.
 */
#include "engine/core/MainLoop.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/InvokeTimers.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

namespace {

struct StepHook {
    LoopStage stage;
    std::string name;
    int order;
    // Breaks ties between hooks of equal stage and order: the earlier one runs first.
    long long added;
    std::function<void(float)> fn;
};

struct ResetHook {
    std::string name;
    std::function<void()> fn;
};

struct LoopState {
    // The thread that last called Step, RunFor or RunUntil; before that, the one that first
    // touched this state. Atomic because IsMainThread may be asked from another thread.
    std::atomic<std::thread::id> mainThread{std::this_thread::get_id()};
    std::mutex postMutex;
    std::vector<std::function<void()>> posted;
    double fixedAccumulator = 0;
    std::vector<StepHook> hooks;  // sorted by stage, order, then when added
    long long hooksAdded = 0;
    std::vector<ResetHook> resetHooks;
};

LoopState& State() {
    static LoopState s;
    return s;
}

void RunHooks(LoopStage stage, float dt) {
    // Copied: a hook may add or remove hooks.
    std::vector<StepHook> hooks;
    for (const auto& h : State().hooks)
        if (h.stage == stage) hooks.push_back(h);
    for (auto& h : hooks) World::Guard(nullptr, h.name.c_str(), [&] { h.fn(dt); });
}

void RunPosted() {
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard lock(State().postMutex);
        // Swapped out under the lock and run after it is released, so posted work can call Post
        // without deadlocking. What it posts waits for the next frame.
        posted.swap(State().posted);
    }
    for (auto& fn : posted) World::Guard(nullptr, "posted work", fn);
}

}  // namespace

void MainLoop::FixedSteps() {
    World& world = World::Get();
    LoopState& s = State();
    s.fixedAccumulator += Time::deltaTime;
    // Runs as many whole steps as the banked time covers and keeps the rest. With frames of 1/60 s
    // and steps of 0.02 s, frame 1 banks 0.0167 and runs none; frame 2 reaches 0.0333, runs one
    // and keeps 0.0133. The small tolerance lets a bank that rounding left just short of a step
    // still count.
    while (s.fixedAccumulator >= Time::fixedDeltaTime - 1e-9) {
        s.fixedAccumulator -= Time::fixedDeltaTime;
        Time::fixedTime += Time::fixedDeltaTime;
        Time::inFixedTimeStep = true;
        // During a step deltaTime holds the fixed step, so code reading it in FixedUpdate gets the
        // right value; the frame's own value is put back before Update.
        float saved = Time::deltaTime;
        Time::deltaTime = Time::fixedDeltaTime;
        world.CallLive(&MonoBehaviour::FixedUpdate, "FixedUpdate");
        RunHooks(LoopStage::FixedStep, Time::fixedDeltaTime);
        RoutineScheduler::Get().ResumeAfterFixedStep();
        Time::deltaTime = saved;
        Time::inFixedTimeStep = false;
    }
}

void MainLoop::Frame() {
    World& world = World::Get();
    RoutineScheduler& routines = RoutineScheduler::Get();

    Time::frameCount += 1;
    Time::unscaledDeltaTime = MainLoop::frameDelta;
    // With timeScale at 0 the scaled clock stands still and no time is banked for physics, while
    // Update and the unscaled clocks carry on.
    Time::deltaTime = MainLoop::frameDelta * Time::timeScale;
    Time::unscaledTime += Time::unscaledDeltaTime;
    Time::realtimeSinceStartup += Time::unscaledDeltaTime;
    Time::time += Time::deltaTime;

    // 1. posted work, scene operations
    RunPosted();
    SceneManager::AdvanceOperations();
    // 2. Start
    world.RunStarts();
    // 3. physics steps
    FixedSteps();
    // 4. Update
    world.CallLive(&MonoBehaviour::Update, "Update");
    // 5. routines
    routines.ResumeAfterUpdate();
    // 6. invoke timers, delayed destroys
    InvokeTimers::Get().FireDue();
    world.QueueDueDestroys();
    // 7. LateUpdate
    world.CallLive(&MonoBehaviour::LateUpdate, "LateUpdate");
    // 8. end of frame
    routines.ResumeAtEndOfFrame();
    RunHooks(LoopStage::EndOfFrame, Time::deltaTime);
    // 9. destroys
    world.FlushDestroys();
    routines.Compact();
    world.Compact();
}

void MainLoop::Step(int frames) {
    State().mainThread = std::this_thread::get_id();
    for (int i = 0; i < frames; ++i) Frame();
}

bool MainLoop::IsMainThread() { return State().mainThread.load() == std::this_thread::get_id(); }

void MainLoop::RunFor(double seconds) {
    State().mainThread = std::this_thread::get_id();
    // Rounds up to whole frames: 0.05 s at 0.02 s per frame runs three. The small subtraction
    // stops rounding from adding an extra frame. frameDelta must be above zero, or the end is
    // never reached.
    double end = Time::unscaledTime + seconds - 1e-9;
    while (Time::unscaledTime < end) Frame();
}

bool MainLoop::RunUntil(const std::function<bool()>& done, double maxSeconds) {
    State().mainThread = std::this_thread::get_id();
    double end = Time::unscaledTime + maxSeconds;
    // Tested before the first frame, so a condition that already holds runs none, and again after
    // the last frame before the timeout can return false.
    while (!done()) {
        if (Time::unscaledTime >= end) return false;
        Frame();
    }
    return true;
}

void MainLoop::Post(std::function<void()> fn) {
    std::lock_guard lock(State().postMutex);
    State().posted.push_back(std::move(fn));
}

bool MainLoop::HasPosted() {
    std::lock_guard lock(State().postMutex);
    return !State().posted.empty();
}

void MainLoop::AddHook(LoopStage stage, const std::string& name, int order, std::function<void(float)> fn) {
    auto& hooks = State().hooks;
    // Names are unique across stages: adding one again replaces the old hook, even in another
    // stage, and puts it behind others of equal order.
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [&](const StepHook& h) { return h.name == name; }),
                hooks.end());
    hooks.push_back({stage, name, order, State().hooksAdded++, std::move(fn)});
    std::stable_sort(hooks.begin(), hooks.end(), [](const StepHook& a, const StepHook& b) {
        if (a.stage != b.stage) return a.stage < b.stage;
        if (a.order != b.order) return a.order < b.order;
        return a.added < b.added;
    });
}

void MainLoop::RemoveHook(const std::string& name) {
    auto& hooks = State().hooks;
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [&](const StepHook& h) { return h.name == name; }),
                hooks.end());
    // A reset hook registered under the same name goes too.
    auto& resets = State().resetHooks;
    resets.erase(std::remove_if(resets.begin(), resets.end(), [&](const ResetHook& h) { return h.name == name; }),
                 resets.end());
}

void MainLoop::AddResetHook(const std::string& name, std::function<void()> fn) {
    auto& hooks = State().resetHooks;
    for (auto& h : hooks)
        if (h.name == name) {
            // Replaced in place, so the hook keeps its position in the reset order.
            h.fn = std::move(fn);
            return;
        }
    hooks.push_back({name, std::move(fn)});
}

// Returns the engine to its starting state, but step hooks and reset hooks stay registered.
void MainLoop::Reset() {
    SceneManager::CancelOperations();
    World::Get().Reset();
    RoutineScheduler::Get().Reset();
    // Routines, timers and posted work are cleared after the world, so what its teardown queues
    // there is dropped as well.
    InvokeTimers::Get().Reset();
    SceneManager::Reset();
    State().fixedAccumulator = 0;
    {
        std::lock_guard lock(State().postMutex);
        State().posted.clear();
    }
    // Copied, because a reset hook may add or remove hooks while the loop runs.
    auto resetHooks = State().resetHooks;
    for (auto& h : resetHooks) World::Guard(nullptr, h.name.c_str(), h.fn);
    // The clocks and settings come last: reset hooks still see the old times, and a timeScale they
    // set is overwritten here.
    Time::timeScale = 1.f;
    Time::deltaTime = Time::unscaledDeltaTime = 0.f;
    Time::time = Time::unscaledTime = Time::fixedTime = Time::realtimeSinceStartup = 0.0;
    Time::frameCount = 0;
    Time::fixedDeltaTime = 0.02f;
    MainLoop::frameDelta = 1.f / 60.f;
}

}  // namespace engine
