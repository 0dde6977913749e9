/*
 * Plays the panel tweens of the sign-in screens: a fade, single slides and a swap of two panels
 * along either axis. The fade and the slides look up the component they animate and pass the
 * caller's command to Then, which ties it to the tween's end. Both swaps go through one helper
 * that chains two tweens. Nothing is stored here between calls; what a later step needs travels in
 * the tween's callback.
 */
#include "game/player/signin/UIExtension.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "packages/tween/Tweens.h"

namespace game {

using namespace engine;
using tween::Tweens;

namespace {

// With an empty command the tween gets no callback and simply ends.
void Then(const tween::Tween::Ptr& t, UIExtension::Command command) {
    if (t && command) t->OnComplete(std::move(command));
}

void Swap(GameObject* on, GameObject* off, float onPos, float offPos, float speed, bool horizontal) {
    if (!on || !off) return;
    auto* offRect = off->GetComponent<RectTransform>();
    if (!offRect) return;
    // The callbacks run after this call has returned, so they hold Refs and test them again, as a
    // panel may be gone by then.
    Ref<GameObject> a = on, b = off;
    auto move = [horizontal](RectTransform* r, float v, float s) {
        return horizontal ? Tweens::AnchorPosX(r, v, s) : Tweens::AnchorPosY(r, v, s);
    };
    // The order is a chain: off slides to offPos, then on is shown and slides to onPos, and only
    // then is off hidden.
    move(offRect, offPos, speed)->SetEase(tween::Ease::Linear)->OnComplete([a, b, onPos, speed, move] {
        if (!a) return;
        a->SetActive(true);
        auto* r = a->GetComponent<RectTransform>();
        if (!r) return;
        move(r, onPos, speed)->SetEase(tween::Ease::Linear)->OnComplete([b] {
            if (b) b->SetActive(false);
        });
    });
}

}  // namespace

void UIExtension::DoFadeGroup(GameObject* target, float fadeValue, Command command) {
    if (!target) return;
    target->SetActive(true);
    auto* group = target->GetComponent<CanvasGroup>();
    // Without a CanvasGroup the target stays switched on and the command does not run.
    if (!group) return;
    Then(Tweens::Fade(group, fadeValue, 0.5f)->SetEase(tween::Ease::Linear), std::move(command));
}

void UIExtension::DoHorizontalTransition(GameObject* target, float value, Command command, float speed) {
    if (!target) return;
    target->SetActive(true);
    auto* rect = target->GetComponent<RectTransform>();
    if (!rect) return;
    // Stops a slide still running on this panel, or two tweens would pull its position towards
    // different ends.
    Tweens::Kill(rect);
    Then(Tweens::AnchorPosX(rect, value, speed)->SetEase(tween::Ease::InOutQuad), std::move(command));
}

void UIExtension::DoVerticalTransition(GameObject* target, float value, Command command, float speed) {
    if (!target) return;
    target->SetActive(true);
    auto* rect = target->GetComponent<RectTransform>();
    if (!rect) return;
    Tweens::Kill(rect);
    Then(Tweens::AnchorPosY(rect, value, speed)->SetEase(tween::Ease::InOutQuad), std::move(command));
}

void UIExtension::DoActiveDeactivateTransitionX(GameObject* on, GameObject* off, float onPos, float offPos, float speed) {
    Swap(on, off, onPos, offPos, speed, true);
}

void UIExtension::DoActiveDeactivateTransitionY(GameObject* on, GameObject* off, float onPos, float offPos, float speed) {
    Swap(on, off, onPos, offPos, speed, false);
}

}  // namespace game
