#pragma once
// Room chat, in the lobby and in the race: "SendTextMessage" to everyone in the room, one line
// per message. Lines are bounded and plain text; blank lines are not sent.
#include <string>

#include "engine/Engine.h"
#include "engine/ui/InputField.h"
#include "packages/rooms/NetView.h"

namespace game {

class ChatManager : public engine::MonoBehaviour {
public:
    engine::Ref<engine::InputField> chatTextIF;
    engine::Prefab chatView;  // a template whose root carries a ChatView
    engine::Ref<engine::Transform> chatHolder;
    engine::Ref<rooms::NetView> view;

    static constexpr std::int32_t kViewId = 2;
    static constexpr int kMaxMessageChars = 120;

    void Awake() override;

    void SendMessageRPC(bool inGame);
    void SendTextMessage(const std::string& nickname, int localPlayer, const std::string& msg, bool ingame);
    // The lobby's lines stay until the lobby is left; the next room starts with none.
    void ClearLines();

    // The message as a line shows it: no control characters, at most kMaxMessageChars characters.
    static std::string Clean(const std::string& text);
};

}  // namespace game
