#pragma once
// A panel's entry and exit: a zoom or a slide in from one side, played whenever the panel is
// shown; the exit operations are bound to its close buttons.
#include "engine/Engine.h"
#include "packages/tween/Ease.h"

namespace game {

enum class TweanType {
    ZoomIn = 0,
    ZoomOut = 1,
    LeftToCenterTransition = 2,
    RightToCenterTransition = 3,
    TopToCenterTransition = 4,
    BottomToCenterTransition = 5,
};

class AnimatorUI : public engine::MonoBehaviour {
public:
    enum class EffectType { Bounce = 0, Normal = 1, Smooth = 2 };

    TweanType tweanType = TweanType::ZoomIn;
    float tweanTime = 1.f;
    float offSet = 0.f;
    EffectType effectType = EffectType::Bounce;
    tween::Ease ease = tween::Ease::OutBounce;
    engine::Vector3 targetScale;
    engine::Vector3 changedScale;
    engine::Vector3 targetPos;
    engine::Vector3 changedPos;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void PlayEffect();
    void MoveToStartTransitionEffect();
    void ZoomOutNormalEffect();
    void ZoomInNormalEffect();
    void SetEffect();

private:
    bool IsMoving() const;
    void PlaceAtStart();
    void ScaleBackThenHide(TweanType required);
};

}  // namespace game
