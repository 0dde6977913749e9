/*
 * Moves or scales a panel between a start pose and the resting pose it has in the scene. Awake
 * records the resting pose, puts the panel at its start and picks the ease; OnEnable plays the
 * entry towards the resting pose. The exit methods tween back to the recorded start and then
 * switch the object off, and OnDisable restores the start so that the next showing begins there.
 */
#include "game/shared/AnimatorUI.h"

#include "packages/tween/Tweens.h"

namespace game {

using namespace engine;

// Relies on the numeric values of TweanType: 2 to 5 are the slides, 0 and 1 the zooms.
bool AnimatorUI::IsMoving() const {
    int t = static_cast<int>(tweanType);
    return t >= 2 && t <= 5;
}

void AnimatorUI::SetEffect() {
    switch (effectType) {
        case EffectType::Bounce: ease = tween::Ease::OutBounce; break;
        case EffectType::Normal: ease = tween::Ease::Linear; break;
        case EffectType::Smooth: ease = tween::Ease::OutSine; break;
    }
}

void AnimatorUI::PlaceAtStart() {
    Transform* t = transform();
    switch (tweanType) {
        case TweanType::ZoomIn: t->set_localScale(Vector3::zero()); break;
        case TweanType::ZoomOut: t->set_localScale({offSet, offSet, offSet}); break;
        // With offSet 800 the panel starts at local x -800, whatever targetPos.x is; y and z keep
        // their resting values.
        case TweanType::LeftToCenterTransition: t->set_localPosition({-offSet, targetPos.y, targetPos.z}); break;
        case TweanType::RightToCenterTransition: t->set_localPosition({offSet, targetPos.y, targetPos.z}); break;
        case TweanType::TopToCenterTransition: t->set_localPosition({targetPos.x, offSet, targetPos.z}); break;
        case TweanType::BottomToCenterTransition: t->set_localPosition({targetPos.x, -offSet, targetPos.z}); break;
    }
    // Read back after the placement, because the exits tween to these values.
    changedPos = t->localPosition();
    changedScale = t->localScale();
}

void AnimatorUI::Awake() {
    // The resting pose must be read before PlaceAtStart overwrites it.
    targetScale = transform()->localScale();
    targetPos = transform()->localPosition();
    PlaceAtStart();
    SetEffect();
}

void AnimatorUI::OnEnable() { PlayEffect(); }

void AnimatorUI::OnDisable() {
    // A hidden panel keeps no tween of its own running into its next entry.
    tween::Tweens::Kill(transform());
    PlaceAtStart();
}

void AnimatorUI::PlayEffect() {
    tween::Tweens::Kill(transform());
    if (IsMoving()) {
        tween::Tweens::LocalMove(transform(), targetPos, tweanTime)->SetEase(ease);
    } else {
        tween::Tweens::Scale(transform(), targetScale, tweanTime)->SetEase(ease);
    }
}

void AnimatorUI::MoveToStartTransitionEffect() {
    if (!IsMoving()) {
        gameObject()->SetActive(false);
        return;
    }
    Ref<GameObject> go = gameObject();
    tween::Tweens::Kill(transform());
    // Returns to the start with the same ease and time as the entry, and hides the panel only once
    // it has arrived.
    tween::Tweens::LocalMove(transform(), changedPos, tweanTime)->SetEase(ease)->OnComplete([go] {
        if (go) go->SetActive(false);
    });
}

// Scales back only when the panel's type is the required one; a panel of another type is hidden at
// once, without a tween.
void AnimatorUI::ScaleBackThenHide(TweanType required) {
    if (tweanType != required) {
        gameObject()->SetActive(false);
        return;
    }
    Ref<GameObject> go = gameObject();
    tween::Tweens::Kill(transform());
    tween::Tweens::Scale(transform(), changedScale, tweanTime)->SetEase(ease)->OnComplete([go] {
        if (go) go->SetActive(false);
    });
}

void AnimatorUI::ZoomOutNormalEffect() { ScaleBackThenHide(TweanType::ZoomIn); }
void AnimatorUI::ZoomInNormalEffect() { ScaleBackThenHide(TweanType::ZoomOut); }

}  // namespace game
