#include "game/driving/TraficRanmonize.h"

#include "engine/core/Random.h"

namespace game {

using namespace engine;

namespace {

template <class T>
const T* Draw(const std::vector<T>& from) {
    if (from.empty()) return nullptr;
    return &from[static_cast<size_t>(Random::Range(0, static_cast<int>(from.size())))];
}

}  // namespace

void TraficRanmonize::Start() {
    if (trafic != TraficArt::RendomSkin) return;
    auto* renderer = skin.get();
    const auto* tex = Draw(texture);
    if (!renderer || !tex) return;
    if (auto m = renderer->material()) m->SetTexture("_MainTex", *tex);
}

void TraficRanmonize::OnEnable() {
    auto* renderer = mesh.get();
    if (!renderer) return;
    if (trafic == TraficArt::RandomTexture) {
        const auto* tex = Draw(texture);
        if (!tex) return;
        if (auto m = renderer->material()) m->SetTexture("_MainTex", *tex);
    } else if (trafic == TraficArt::RandomColour) {
        const Color* c = Draw(color);
        if (!c) return;
        auto materials = renderer->materials();
        // A slot the model does not have is a scene mistake: warned, nothing recoloured.
        if (matNumber < 0 || matNumber >= static_cast<int>(materials.size())) {
            Debug::LogWarning("TraficRanmonize: no material slot " + std::to_string(matNumber));
            return;
        }
        materials[static_cast<size_t>(matNumber)]->set_color(*c);
    }
}

}  // namespace game
