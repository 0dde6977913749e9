#pragma once
// An effect that emits for main.duration seconds (again and again when looping). The playing
// state and the emitted count are what callers observe; the window draws each live particle as a
// streak of startSize metres flying along the object's forward axis from a point of its shape's box.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

class ParticleSystem : public MonoBehaviour {
public:
    struct MainModule {
        float duration = 5.f;
        bool loop = true;
        bool playOnAwake = true;
        float startLifetime = 5.f;
        float simulationSpeed = 1.f;
        bool useUnscaledTime = false;
        float startSpeed = 5.f;
        float startSize = 1.f;
        Color startColor = Color::white();
    };
    struct ShapeModule {
        Vector3 boxSize{1.f, 1.f, 1.f};  // centred on the object, in its own axes
    };
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10.f;
    };
    MainModule main;
    EmissionModule emission;
    ShapeModule shape;

    // withChildren also drives the effects on child objects, as effects are usually nested.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);

    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_ && particleCount() == 0; }
    bool isEmitting() const { return playing_ && !paused_ && emitting_; }
    float time() const { return time_; }
    // Particles alive now: emitted at rateOverTime, each living startLifetime.
    int particleCount() const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    template <class F> void ForTree(bool withChildren, F&& f);
    bool playing_ = false;
    bool paused_ = false;
    bool emitting_ = false;
    float time_ = 0.f;          // into the current cycle
    float emittedFor_ = 0.f;    // emission seconds not yet expired
    float sinceEmitEnd_ = 0.f;  // seconds since emission stopped
};

}  // namespace engine
