#pragma once
// The username change for 50000 coins: the typed name is checked against the username index
// while the player types (after 2 s of quiet) and again on the change button, which claims the
// new name, then releases the old one, then takes the coins once. An empty name, or one that is
// not letters and digits only, is never sent.
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UIEvent.h"

namespace game {

class UsernameUpdater : public engine::MonoBehaviour {
public:
    engine::Ref<engine::InputField> newUsernameField;
    engine::Ref<engine::GameObject> notAvaliable, avaliable, checking;
    engine::Ref<engine::Button> btn;
    engine::UIEvent<> OnComplete;
    engine::UIEvent<std::string> OnCompleteString;
    float time = 2;
    float t = 0;

    static constexpr float kPrice = 50000;

    void CheckUsername(const std::string& username);
    void Btn_ChangeUsername();
    void OnDestroy() override;

private:
    engine::Routine Check(std::string username);
    void ShowAnswer(bool free);
    engine::Coroutine check_;
    bool changing_ = false;  // one change at a time: a second tap charges nothing
};

}  // namespace game
