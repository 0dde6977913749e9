/*
 * Simulates playback as timers: Play and PlayOneShot start them and log the clip name, and Update
 * advances them by unscaled time until they run out. The main clip and the one-shots run side by
 * side but share one pause flag and one pitch.
 */
#include "engine/media/AudioSource.h"

#include <cmath>

#include "engine/core/MainLoop.h"
#include "engine/core/Time.h"
#include "engine/media/AudioListener.h"

namespace engine {

namespace {
// A reset is a fresh process: audio not paused.
const bool kListenerResets = (MainLoop::AddResetHook("audio listener", [] { AudioListener::pause = false; }), true);
}  // namespace

void AudioSource::Play() {
    if (!clip) return;
    playing_ = true;
    paused_ = false;
    // Playing again restarts from the beginning rather than resuming; UnPause resumes.
    time_ = 0.f;
    history_.push_back(clip->name);
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0.f;
    oneShots_.clear();
}

void AudioSource::Pause() {
    // Pausing an idle source does nothing, so a later one-shot is not held back.
    if (playing_ || !oneShots_.empty()) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float) {
    if (!oneShot) return;
    oneShots_.push_back({oneShot, oneShot->length});
    history_.push_back(oneShot->name);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Update() {
    if (paused_ || AudioListener::pause) return;
    const float dt = Time::unscaledDeltaTime * std::fabs(pitch);
    if (playing_ && clip) {
        time_ += dt;
        if (time_ >= clip->length) {
            if (loop && clip->length > 0.f) {
                // Keeps the overshoot: a 2 second clip at 2.3 wraps to 0.3. The length test above
                // matters because fmod by zero gives NaN.
                time_ = std::fmod(time_, clip->length);
            } else {
                playing_ = false;
                time_ = 0.f;
            }
        }
    }
    // One-shots use the same dt, so pitch 2 ends them in half their length and pitch 0 holds them.
    for (auto& s : oneShots_) s.remaining -= dt;
    std::erase_if(oneShots_, [](const OneShot& s) { return s.remaining <= 0.f; });
}

}  // namespace engine
