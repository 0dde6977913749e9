#pragma once
// One chat line: the sender's name in the own or the others' colour, and the message as plain text.
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Text.h"

namespace game {

class ChatView : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Text> nameText, msgTxt;
    engine::Color localSender = engine::Color::white(), remoteSender = engine::Color::white();
    bool inGame = false;

    static constexpr float kRaceLineSeconds = 7.f;

    void SetUp(const std::string& sender, const std::string& msg, int userID, bool inGame);
};

}  // namespace game
