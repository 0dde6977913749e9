#pragma once
// The routines components have started, resumed by the main loop at the points their waits name.
// Engine-internal: game code starts routines through MonoBehaviour.
#include <memory>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class MonoBehaviour;

class RoutineScheduler {
public:
    static RoutineScheduler& Get();

    Coroutine Start(MonoBehaviour* owner, Routine routine);
    void StartChild(MonoBehaviour* owner, Routine::Handle h);
    void Stop(const std::shared_ptr<RoutineState>& state);
    void StopAll(const MonoBehaviour* owner);

    // The resume points of a frame; each counts itself so a wait begun at one point does not
    // end at the same point.
    void ResumeAfterFixedStep();
    void ResumeAfterUpdate();
    void ResumeAtEndOfFrame();
    long long FixedPass() const { return fixedPass_; }
    long long EndOfFramePass() const { return endOfFramePass_; }

    void Compact();
    void Reset();

private:
    struct Entry {
        Routine::Handle h;
        MonoBehaviour* owner = nullptr;
        std::shared_ptr<bool> ownerAlive;
        std::shared_ptr<RoutineState> state;
        bool dead = false;
    };
    template <class Ready>
    void ResumePass(Ready ready);
    void Resume(size_t index);
    void Kill(Entry& e);

    std::vector<Entry> routines_;
    Routine::Handle running_;
    long long fixedPass_ = 0;
    long long endOfFramePass_ = 0;
};

}  // namespace engine
