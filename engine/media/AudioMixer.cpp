/*
 * Keeps exposed float parameters, each as a snapshot and a current value, and a list of groups
 * keyed by full path. A parameter must be exposed before it can be set, read or cleared.
 */
#include "engine/media/AudioMixer.h"

namespace engine {

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name) {
    // The constructor is private, so make_shared cannot reach it. The shared_ptr must own the
    // mixer before AddGroup runs, or weak_from_this would give the group an empty link.
    std::shared_ptr<AudioMixer> m(new AudioMixer());
    m->name = std::move(name);
    m->AddGroup("Master");
    return m;
}

// Exposing a name again overwrites both its snapshot and its current value.
void AudioMixer::ExposeParameter(const std::string& parameter, float initial) { params_[parameter] = {initial, initial}; }

bool AudioMixer::SetFloat(const std::string& parameter, float value) {
    auto it = params_.find(parameter);
    if (it == params_.end()) return false;
    it->second.value = value;
    return true;
}

bool AudioMixer::GetFloat(const std::string& parameter, float& value) const {
    auto it = params_.find(parameter);
    if (it == params_.end()) return false;
    value = it->second.value;
    return true;
}

bool AudioMixer::ClearFloat(const std::string& parameter) {
    auto it = params_.find(parameter);
    if (it == params_.end()) return false;
    it->second.value = it->second.snapshot;
    return true;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(const std::string& path) {
    // Paths are unique: adding a known one returns the existing group.
    for (auto& [p, g] : groups_)
        if (p == path) return g;
    auto g = std::make_shared<AudioMixerGroup>();
    auto slash = path.rfind('/');
    // "Master/Music" gives the name "Music"; a path without a slash is the name itself.
    g->name = slash == std::string::npos ? path : path.substr(slash + 1);
    g->audioMixer = weak_from_this();
    groups_.emplace_back(path, g);
    return g;
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(const std::string& subPath) const {
    std::vector<std::shared_ptr<AudioMixerGroup>> out;
    for (const auto& [p, g] : groups_)
        if (p.find(subPath) != std::string::npos) out.push_back(g);
    return out;
}

}  // namespace engine
