#pragma once
// Light decals tinted for the drive's weather when the scene starts.
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/media/Material.h"

namespace game {

class ProjectorController : public engine::MonoBehaviour {
public:
    // Each projector's material.
    std::vector<std::shared_ptr<engine::Material>> projectors;
    engine::Color dayLight = engine::Color::white();
    engine::Color nightLight = engine::Color(1.f, 0.85f, 0.6f, 1.f);

    void Start() override;
    void LightUpdates() {}
};

}  // namespace game
