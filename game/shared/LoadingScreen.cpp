/*
 * Fades the loading overlay in and out and drives its text and progress bar. Awake claims the
 * shared instance, and Show and Hide both go through Fade, which allows one fade at a time. The
 * bar is tweened separately, so progress reports do not disturb a running fade.
 */
#include "game/shared/LoadingScreen.h"

#include "packages/tween/Tweens.h"

namespace game {

using namespace engine;

void LoadingScreen::Awake() {
    if (instance && instance.get() != this) {
        Object::Destroy(gameObject());
        return;
    }
    instance = this;
    Object::DontDestroyOnLoad(gameObject());
}

void LoadingScreen::Fade(float to, bool hideWhenDone) {
    CanvasGroup* group = canvasGroup;
    if (!group) return;
    // A new fade replaces the running one, so a hide that is still fading out can never switch
    // off an overlay that was shown again meanwhile.
    tween::Tweens::Kill(group);
    auto t = tween::Tweens::Fade(group, to, kFadeSeconds);
    if (hideWhenDone) {
        Ref<CanvasGroup> g = group;
        Ref<Slider> bar = loadingSlider;
        // Runs after Fade has returned, hence the Refs. The bar is switched off too, so the next
        // Show starts without it until progress is reported.
        t->OnComplete([g, bar] {
            if (g) g->gameObject()->SetActive(false);
            if (bar) bar->gameObject()->SetActive(false);
        });
    }
}

void LoadingScreen::Show(const std::string& message) {
    if (loadingText) loadingText->text = message.empty() ? "Loading" : message;
    if (!canvasGroup) return;
    // The overlay's object must be active before the fade in, as the last Hide switched it off.
    canvasGroup->gameObject()->SetActive(true);
    Fade(1.f, false);
}

void LoadingScreen::Hide() { Fade(0.f, true); }

void LoadingScreen::UpdateText(const std::string& message) {
    if (loadingText) loadingText->text = message;
}

void LoadingScreen::UpdateProgress(int sliderValue, int sliderMax) {
    // The new maximum is set before the value starts to move, so the bar runs on the right scale.
    if (loadingSlider) loadingSlider->set_maxValue(static_cast<float>(sliderMax));
    UpdateProgress(sliderValue);
}

void LoadingScreen::UpdateProgress(int sliderValue) {
    Slider* bar = loadingSlider;
    if (!bar) return;
    if (!bar->gameObject()->activeSelf()) bar->gameObject()->SetActive(true);
    // A newer report replaces the running tween, and the bar goes on from where it stands.
    tween::Tweens::Kill(bar);
    tween::Tweens::Value(bar, static_cast<float>(sliderValue), kProgressSeconds);
}

}  // namespace game
