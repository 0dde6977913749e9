#pragma once
// Plays a video clip or a file. Nothing is decoded: a file must be a readable MP4 whose header
// gives its duration, and playback is a clock running over that duration.
//
// Time: like a device player driven by the audio clock, the default timeUpdateMode (DSPTime)
// runs on unscaled time, so a video keeps playing at time scale 0; GameTime follows the game.
// Starting is asynchronous: Play() prepares and starts on the next frame, which raises
// `started` (or `errorReceived`); the end raises `loopPointReached`, then the player restarts
// when isLooping and stops otherwise.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/media/Delegate.h"
#include "engine/media/RenderTexture.h"
#include "engine/media/VideoClip.h"

namespace engine {

enum class VideoSource { VideoClip, Url };
enum class VideoTimeUpdateMode { DSPTime, GameTime, UnscaledGameTime };
enum class VideoRenderMode { CameraFarPlane, CameraNearPlane, RenderTexture, MaterialOverride, APIOnly };
enum class VideoAudioOutputMode { None, AudioSource, Direct, APIOnly };

class VideoPlayer : public MonoBehaviour {
public:
    VideoSource source = VideoSource::VideoClip;
    std::shared_ptr<VideoClip> clip;
    std::string url;  // a file path, optionally with "file://"
    bool playOnAwake = true;
    bool isLooping = false;
    bool skipOnDrop = true;
    float playbackSpeed = 1.f;
    VideoTimeUpdateMode timeUpdateMode = VideoTimeUpdateMode::DSPTime;
    VideoRenderMode renderMode = VideoRenderMode::RenderTexture;
    VideoAudioOutputMode audioOutputMode = VideoAudioOutputMode::Direct;
    std::shared_ptr<RenderTexture> targetTexture;

    Delegate<VideoPlayer*> prepareCompleted;
    Delegate<VideoPlayer*> started;
    Delegate<VideoPlayer*> loopPointReached;
    Delegate<VideoPlayer*, const std::string&> errorReceived;

    void Prepare();
    void Play();
    void Pause();
    void Stop();

    bool isPrepared() const { return prepared_; }
    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    double time() const { return time_; }
    void set_time(double t);
    double length() const { return length_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    enum class State { Stopped, Starting, Playing, Paused };
    bool Load();  // reads the source; raises errorReceived and answers false when it cannot
    std::string SourceKey() const;
    std::string preparedKey_;
    State state_ = State::Stopped;
    bool prepared_ = false;
    bool preparePending_ = false;
    double time_ = 0.0;
    double length_ = 0.0;
};

}  // namespace engine
