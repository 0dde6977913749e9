#pragma once
// The bus's windscreen as the eye sees it: it wears the bus's current glass (dry, rain or cab)
// and sweeps the wiper blade while the cab's "Wiper" switch is on.
#include "engine/Engine.h"
#include "engine/media/Animator.h"
#include "engine/media/Renderer.h"

namespace game {

class Windscreen : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Renderer> busRenderer;  // the body, whose glass slot is mirrored
    int glassIndex = 1;
    engine::Ref<engine::Renderer> pane;
    engine::Ref<engine::Transform> blade;
    engine::Ref<engine::Animator> animator;
    float sweepsPerSecond = 0.8f;
    float sweepDegrees = 100.f;

    void LateUpdate() override;

private:
    float phase_ = 0.f;
};

}  // namespace game
