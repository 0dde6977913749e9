#pragma once
// Plays clips. Playback runs on unscaled time (Time::unscaledDeltaTime times |pitch|), so the
// game's time scale does not touch it; AudioListener::pause holds every source.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioMixerGroup.h"

namespace engine {

class AudioSource : public MonoBehaviour {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.f;
    float pitch = 1.f;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;
    float spatialBlend = 0.f;
    std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Plays over whatever is playing, without changing clip; counts towards isPlaying.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.f);

    bool isPlaying() const { return playing_ || !oneShots_.empty(); }
    float time() const { return time_; }
    void set_time(float t) { time_ = t < 0.f ? 0.f : t; }

    // What was started on this source, oldest first (clip names; one-shots included).
    const std::vector<std::string>& playHistory() const { return history_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float remaining;
    };
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0.f;
    std::vector<OneShot> oneShots_;
    std::vector<std::string> history_;
};

}  // namespace engine
