#include "game/driving/Windscreen.h"

#include <cmath>

namespace game {

using namespace engine;

void Windscreen::LateUpdate() {
    if (busRenderer && pane) {
        const auto& glass = busRenderer->sharedMaterials();
        if (glassIndex >= 0 && glassIndex < static_cast<int>(glass.size())) {
            auto m = glass[static_cast<size_t>(glassIndex)];
            if (pane->sharedMaterial() != m) pane->set_sharedMaterials({m});
        }
    }
    if (!blade) return;
    const bool on = animator && animator->GetBool("Wiper");
    // Off, the blade finishes its sweep and rests rather than stopping mid-glass.
    constexpr float kTurn = 6.2831853f;
    if (on || phase_ > 0.f) {
        phase_ += Time::deltaTime * sweepsPerSecond * kTurn;
        if (phase_ >= kTurn) phase_ = on ? phase_ - kTurn : 0.f;
    }
    float angle = 0.5f * sweepDegrees * (1.f - std::cos(phase_));
    blade->set_localRotation(Quaternion::Euler(Vector3(0, 0, -angle)));
}

}  // namespace game
