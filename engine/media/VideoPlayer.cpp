#include "engine/media/VideoPlayer.h"

#include <cstdint>

#include "engine/core/Time.h"
#include "engine/media/Mp4Info.h"

namespace engine {

std::string VideoPlayer::SourceKey() const {
    if (source == VideoSource::Url) return "url:" + url;
    return "clip:" + std::to_string(reinterpret_cast<std::uintptr_t>(clip.get()));
}

bool VideoPlayer::Load() {
    if (prepared_ && preparedKey_ == SourceKey()) return true;
    prepared_ = false;
    preparedKey_ = SourceKey();
    std::string error;
    if (source == VideoSource::VideoClip) {
        if (clip) {
            length_ = clip->length;
            prepared_ = true;
        } else {
            error = "No video clip set";
        }
    } else {
        std::string path = url;
        if (path.rfind("file://", 0) == 0) path = path.substr(7);
        if (path.empty()) {
            error = "No URL set";
        } else if (path.find("://") != std::string::npos) {
            error = "Cannot open " + url + ": only local files can be played";
        } else {
            Mp4Info info = Mp4Info::Read(path);
            if (info.ok) {
                length_ = info.duration;
                prepared_ = true;
            } else {
                error = info.error;
            }
        }
    }
    if (!prepared_) {
        state_ = State::Stopped;
        errorReceived.Invoke(this, error);
    }
    return prepared_;
}

void VideoPlayer::Prepare() {
    if (!prepared_) preparePending_ = true;
}

void VideoPlayer::Play() {
    if (state_ == State::Paused) {
        state_ = State::Playing;
        return;
    }
    if (state_ != State::Stopped) return;
    if (time_ >= length_) time_ = 0.0;  // played to the end: from the start again
    state_ = State::Starting;
}

void VideoPlayer::Pause() {
    if (state_ == State::Playing || state_ == State::Starting) state_ = State::Paused;
}

void VideoPlayer::Stop() {
    state_ = State::Stopped;
    prepared_ = false;
    preparePending_ = false;
    time_ = 0.0;
}

void VideoPlayer::set_time(double t) { time_ = t < 0.0 ? 0.0 : (prepared_ && t > length_ ? length_ : t); }

void VideoPlayer::OnEnable() {
    if (playOnAwake) Play();
}

void VideoPlayer::OnDisable() { Stop(); }

void VideoPlayer::Update() {
    if (preparePending_) {
        preparePending_ = false;
        if (Load()) prepareCompleted.Invoke(this);
    }
    if (state_ == State::Starting) {
        if (!Load()) return;
        state_ = State::Playing;
        started.Invoke(this);
        return;  // the first frame shows; the clock runs from the next one
    }
    if (state_ != State::Playing) return;
    const double dt = timeUpdateMode == VideoTimeUpdateMode::GameTime ? Time::deltaTime : Time::unscaledDeltaTime;
    time_ += dt * playbackSpeed;
    if (time_ < length_) return;
    if (isLooping && length_ > 0.0) {
        while (time_ >= length_) time_ -= length_;
        loopPointReached.Invoke(this);
    } else {
        time_ = length_;
        state_ = State::Stopped;
        loopPointReached.Invoke(this);
    }
}

}  // namespace engine
