#pragma once
// Post-processing of the cameras: a volume applies its profile everywhere (global) or inside its
// colliders. The window front end does not draw the effects yet; the chosen profile is state.
#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace engine {

class PostProcessProfile {
public:
    explicit PostProcessProfile(std::string n = {}) : name(std::move(n)) {}
    std::string name;
};

class PostProcessVolume : public Behaviour {
public:
    bool isGlobal = false;
    float weight = 1.f;
    std::shared_ptr<PostProcessProfile> profile;
};

}  // namespace engine
