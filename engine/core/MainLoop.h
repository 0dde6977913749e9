#pragma once
// The deterministic frame loop. Order of one frame:
//   1. work posted from other threads, scene loads advanced
//   2. Start of components that have not started
//   3. physics steps of Time::fixedDeltaTime while scaled time has accumulated:
//      FixedUpdate, the physics world, trigger and collision callbacks, physics-step waits
//   4. Update
//   5. routines waiting for a frame, seconds or a predicate
//   6. invoke timers and delayed destroys
//   7. LateUpdate
//   8. end-of-frame waits
//   9. destroyed objects removed
#include <functional>

namespace engine {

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

    // The physics world plugs in here so the core does not depend on it.
    static void SetPhysicsStepper(std::function<void(float)> step, std::function<void()> reset);

    // Back to a new process: every object destroyed, scenes and time reset, settings kept.
    static void Reset();
};

}  // namespace engine
