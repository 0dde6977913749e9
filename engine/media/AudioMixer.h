#pragma once
// A mixer asset with exposed float parameters (volumes in dB) and named groups.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/AudioMixerGroup.h"

namespace engine {

class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
public:
    // A mixer with a "Master" group.
    static std::shared_ptr<AudioMixer> Create(std::string name);

    std::string name;

    void ExposeParameter(const std::string& parameter, float initial = 0.f);
    // False, and nothing changes, for a parameter the mixer does not expose.
    bool SetFloat(const std::string& parameter, float value);
    bool GetFloat(const std::string& parameter, float& value) const;
    // Back to the snapshot value (the value it was exposed with).
    bool ClearFloat(const std::string& parameter);

    std::shared_ptr<AudioMixerGroup> AddGroup(const std::string& path);
    // Groups whose path contains subPath ("Master" included); all groups for the empty text.
    std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(const std::string& subPath) const;

private:
    AudioMixer() = default;
    struct Param {
        float snapshot = 0.f;
        float value = 0.f;
    };
    std::map<std::string, Param> params_;
    std::vector<std::pair<std::string, std::shared_ptr<AudioMixerGroup>>> groups_;  // by path
};

}  // namespace engine
