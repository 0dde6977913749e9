#pragma once
// The sign-in toast: a title and a message on a coloured strip that slides in, closes by itself
// 3 s after it arrived, or at once with its close button. An error toast also deletes the local
// cache, so the next loading reads the game database.
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

class Alert : public engine::MonoBehaviour {
public:
    static inline engine::Ref<Alert> instance;

    int transitionValue = 0;  // vertical position when shown
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Text> messageText;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Image> background;
    engine::Color errorColor = engine::Color(0.75f, 0.2f, 0.2f, 1.f);
    engine::Color successColor = engine::Color(0.2f, 0.6f, 0.3f, 1.f);

    static constexpr float kOpenSeconds = 0.3f;
    static constexpr float kCloseSeconds = 0.25f;
    static constexpr float kShownSeconds = 3.f;
    static constexpr float kHiddenPosition = -300.f;

    void Awake() override;
    void Init(const std::string& title, const std::string& msg, bool isSuccess);
    void PlayCloseAnim();

    // Init on the registered toast; without one only the cache rule and a log line apply.
    static void Show(const std::string& title, const std::string& msg, bool isSuccess);

private:
    engine::Routine AutoClose();
    engine::Coroutine autoClose_;
};

}  // namespace game
