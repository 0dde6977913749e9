#pragma once
// The deterministic frame loop. Order of one frame:
//   1. work posted from other threads, scene loads advanced
//   2. Start of components that have not started
//   3. physics steps of Time::fixedDeltaTime while scaled time has accumulated:
//      FixedUpdate, the fixed-step hooks in order (the physics world with its trigger and
//      collision callbacks among them), physics-step waits
//   4. Update
//   5. routines waiting for a frame, seconds or a predicate
//   6. invoke timers and delayed destroys
//   7. LateUpdate
//   8. end-of-frame waits, then the end-of-frame hooks
//   9. destroyed objects removed
// MainLoop.cpp is the one place this order is written.
#include <functional>
#include <string>

namespace engine {

// Where a subsystem outside the core (physics, vehicles, traffic, the room client) plugs into
// the frame. Hooks run in ascending order, ties in the order they were added.
enum class LoopStage {
    FixedStep,   // each physics step, after FixedUpdate; the argument is Time::fixedDeltaTime
    EndOfFrame,  // after the end-of-frame waits, before destroyed objects are removed
};

class MainLoop {
public:
    // Unscaled length of one frame; tests and the headless game keep the default of 1/60 s.
    static inline float frameDelta = 1.f / 60.f;

    static void Step(int frames = 1);
    static void RunFor(double seconds);  // as many frames as fit in `seconds` of unscaled time
    // Frames until `done` answers true or `maxSeconds` of unscaled time pass; true when done.
    static bool RunUntil(const std::function<bool()>& done, double maxSeconds);

    // Thread-safe: queues `fn` to run on the main thread at the start of the next frame.
    static void Post(std::function<void()> fn);
    // The caller is the thread that runs the frames.
    static bool IsMainThread();
    // Posted work is waiting (so a caller blocked on another thread's result may keep stepping).
    static bool HasPosted();

    // The physics world's own fixed-step order; a hook that must run before it uses less.
    static constexpr int kPhysicsOrder = 0;
    // Adds a hook; one added under a name already taken replaces that one. Hooks outlive
    // Reset(): a subsystem registers once per process, typically on first use.
    static void AddHook(LoopStage stage, const std::string& name, int order, std::function<void(float)> fn);
    // Runs at Reset() once every object is gone, in the order added; same naming rule.
    static void AddResetHook(const std::string& name, std::function<void()> fn);
    // Removes the step or reset hooks of that name.
    static void RemoveHook(const std::string& name);

    // Back to a new process: every object destroyed, scenes and time reset, the reset hooks
    // run, settings kept.
    static void Reset();

private:
    static void Frame();
    static void FixedSteps();
};

}  // namespace engine
