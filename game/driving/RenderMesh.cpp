#include "game/driving/RenderMesh.h"

#include <algorithm>

#include "game/driving/GameController.h"
#include "game/driving/WeatherController.h"

namespace game {

using namespace engine;

namespace {

WeatherController* Weather() {
    auto* gc = GameController::instance.get();
    return gc ? gc->weatherController.get() : nullptr;
}

}  // namespace

void RenderMesh::Start() {
    if (!renderers) renderers = GetComponent<Renderer>();
    auto* weather = Weather();
    if (!weather) return;
    weather->renderMeshes.push_back(this);
    registered_ = true;
    if (weather->isRain) StartRain();
}

void RenderMesh::OnDestroy() {
    if (!registered_) return;
    auto* weather = Weather();
    if (!weather) return;
    auto& list = weather->renderMeshes;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const Ref<RenderMesh>& m) { return !m || m.get() == this; }),
               list.end());
}

void RenderMesh::Put(const std::shared_ptr<Material>& m) {
    if (!renderers || materialIndex < 0) return;
    materialX = renderers->sharedMaterials();
    if (materialIndex >= static_cast<int>(materialX.size())) return;
    materialX[static_cast<size_t>(materialIndex)] = m;
    renderers->set_sharedMaterials(materialX);
}

void RenderMesh::StartRain() { Put(RainMat); }
void RenderMesh::StartDay() { Put(normalMat); }

}  // namespace game
