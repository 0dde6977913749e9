#pragma once
// The full-screen loading overlay that every long step shows and hides. One for the run: the
// start-up scene's overlay is kept and later copies remove themselves.
#include <string>

#include "engine/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace game {

class LoadingScreen : public engine::MonoBehaviour {
public:
    static inline engine::Ref<LoadingScreen> instance;

    engine::Ref<engine::CanvasGroup> canvasGroup;  // its object is the overlay
    engine::Ref<engine::Text> loadingText;
    engine::Ref<engine::Slider> loadingSlider;     // hidden until a progress is reported

    static constexpr float kFadeSeconds = 0.5f;
    static constexpr float kProgressSeconds = 0.2f;

    void Awake() override;

    void Show(const std::string& message);
    void Hide();
    void UpdateText(const std::string& message);
    void UpdateProgress(int sliderValue, int sliderMax);
    void UpdateProgress(int sliderValue);

private:
    void Fade(float to, bool hideWhenDone);
};

}  // namespace game
