/*
 * A named mixer group whose link to its mixer is weak, since the mixer owns the group.
 */
#pragma once
#include <memory>
#include <string>

namespace engine {

class AudioMixer;

class AudioMixerGroup {
public:
    std::string name;
    std::weak_ptr<AudioMixer> audioMixer;
};

}  // namespace engine
