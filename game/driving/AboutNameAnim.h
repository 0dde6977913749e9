#pragma once
// The About tab's credits: they wait a moment, then scroll up their own height.
#include "engine/Engine.h"
#include "engine/ui/RectTransform.h"
#include "packages/tween/Tween.h"

namespace game {

class AboutNameAnim : public engine::MonoBehaviour {
public:
    float waitTime = 1.f;
    float animDuration = 10.f;
    engine::Ref<engine::RectTransform> contentHolder;
    tween::Tween::Ptr anim;

    void OnEnable() override;
    void OnDisable() override;
    void StartAnim();
};

}  // namespace game
