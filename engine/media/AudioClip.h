#pragma once
#include <memory>
#include <string>

namespace engine {

// A sound asset: the headless engine keeps only what playback timing needs.
class AudioClip {
public:
    static std::shared_ptr<AudioClip> Create(std::string name, float lengthSeconds, int frequency = 44100, int channels = 2) {
        auto c = std::make_shared<AudioClip>();
        c->name = std::move(name);
        c->length = lengthSeconds < 0.f ? 0.f : lengthSeconds;
        c->frequency = frequency;
        c->channels = channels;
        return c;
    }
    std::string name;
    float length = 0.f;  // seconds
    int frequency = 44100;
    int channels = 2;
};

}  // namespace engine
