#include "engine/media/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

template <class F>
void ParticleSystem::ForTree(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    for (ParticleSystem* p : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) f(*p);
}

void ParticleSystem::Play(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        if (p.paused_) {
            p.paused_ = false;
            return;
        }
        if (p.playing_ && p.emitting_) return;
        p.playing_ = true;
        p.emitting_ = true;
        p.time_ = 0.f;
        p.sinceEmitEnd_ = 0.f;
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForTree(withChildren, [behavior](ParticleSystem& p) {
        p.emitting_ = false;
        p.paused_ = false;
        p.time_ = 0.f;
        p.sinceEmitEnd_ = 0.f;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) {
            p.emittedFor_ = 0.f;
            p.playing_ = false;
        }
        if (p.particleCount() == 0) p.playing_ = false;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        if (p.playing_) p.paused_ = true;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        p.emittedFor_ = 0.f;
        if (!p.emitting_) p.playing_ = false;
    });
}

int ParticleSystem::particleCount() const {
    if (!emission.enabled && emittedFor_ <= 0.f) return 0;
    const float alive = std::max(0.f, std::min(emittedFor_, main.startLifetime) - (emitting_ ? 0.f : sinceEmitEnd_));
    return static_cast<int>(std::floor(alive * emission.rateOverTime + 1e-4f));
}

void ParticleSystem::OnEnable() {
    if (main.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() { Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear); }

void ParticleSystem::Update() {
    if (!playing_ || paused_) return;
    const float dt = (main.useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime) * main.simulationSpeed;
    if (emitting_) {
        if (emission.enabled) emittedFor_ += dt;
        time_ += dt;
        if (time_ >= main.duration) {
            if (main.loop && main.duration > 0.f) {
                time_ = std::fmod(time_, main.duration);
            } else {
                emitting_ = false;
                time_ = 0.f;
            }
        }
    } else {
        sinceEmitEnd_ += dt;
        if (particleCount() == 0) {
            playing_ = false;
            emittedFor_ = 0.f;
            sinceEmitEnd_ = 0.f;
        }
    }
}

}  // namespace engine
