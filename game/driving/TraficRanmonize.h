#pragma once
// Random looks for a traffic car model: a skin drawn once when it starts, a texture or a colour
// drawn each time the car is switched on again.
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/SkinnedMeshRenderer.h"
#include "engine/media/Texture.h"

namespace game {

class TraficRanmonize : public engine::MonoBehaviour {
public:
    enum class TraficArt { RandomColour = 0, RandomTexture = 1, RendomSkin = 2 };

    TraficArt trafic = TraficArt::RandomColour;
    engine::Ref<engine::MeshRenderer> mesh;
    engine::Ref<engine::SkinnedMeshRenderer> skin;
    std::vector<engine::Color> color;
    std::vector<std::shared_ptr<engine::Texture>> texture;
    int matNumber = 0;

    void Start() override;
    void OnEnable() override;
};

}  // namespace game
