#pragma once
// A mesh that looks wet in the rain: it registers with the scene's weather while it exists and
// swaps one material slot between its normal and its rain material.
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/media/Material.h"
#include "engine/media/Renderer.h"

namespace game {

class RenderMesh : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Renderer> renderers;
    int materialIndex = 0;
    std::shared_ptr<engine::Material> normalMat, RainMat;
    std::vector<std::shared_ptr<engine::Material>> materialX;

    void Start() override;
    void OnDestroy() override;

    void StartRain();
    void StartDay();

private:
    void Put(const std::shared_ptr<engine::Material>& m);
    bool registered_ = false;
};

}  // namespace game
