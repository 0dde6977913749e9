#include "game/multiplayer/ChatManager.h"

#include <vector>

#include "engine/core/Utf8.h"
#include "game/multiplayer/ChatView.h"
#include "game/multiplayer/RoomSession.h"
#include "game/shared/ClearChildren.h"

namespace game {

using namespace engine;

std::string ChatManager::Clean(const std::string& text) {
    if (!utf8::IsValid(text)) return {};
    std::string out;
    int count = 0;
    for (const std::string& ch : utf8::Split(text)) {
        if (count >= kMaxMessageChars) break;
        const unsigned char c = static_cast<unsigned char>(ch[0]);
        out += (ch.size() == 1 && (c < 0x20 || c == 0x7f)) ? std::string(" ") : ch;
        ++count;
    }
    return out;
}

// On waking, not at Start: the lobby wakes as the room is joined, and a line delivered with the
// join, before the next Start, would find no receiver.
void ChatManager::Awake() {
    if (!view) return;
    view->viewId = kViewId;
    Ref<ChatManager> self = this;
    view->On("SendTextMessage", [self](const rooms::CallInfo& info, const rooms::Args& a) {
        if (!self || a.size() < 4) return;
        const auto* msg = std::get_if<std::string>(&a[2]);
        const auto* inGame = std::get_if<bool>(&a[3]);
        if (!msg || !inGame) return;
        // The name and number are the ones the service stamped on the call.
        const auto& client = RoomSession::Client();
        const std::string name = info.local ? client.NickName() : info.senderName;
        const int actor = info.local ? client.LocalPlayer().actorNumber : info.senderActor;
        self->SendTextMessage(name, actor, *msg, *inGame);
    });
    RoomSession::Client().RegisterSceneView(view.get());
}

void ChatManager::SendMessageRPC(bool inGame) {
    const std::string text = chatTextIF ? chatTextIF->text() : std::string();
    const std::string clean = Clean(text);
    if (clean.find_first_not_of(" \t") == std::string::npos) {
        Debug::Log("Can't send empty messages!");
        return;
    }
    auto& client = RoomSession::Client();
    if (!view || !client.InRoom()) return;
    view->Call("SendTextMessage", rooms::Target::All,
               {client.NickName(), static_cast<std::int64_t>(client.LocalPlayer().actorNumber), clean, inGame});
    if (chatTextIF) chatTextIF->set_text("");
}

void ChatManager::SendTextMessage(const std::string& nickname, int localPlayer, const std::string& msg, bool ingame) {
    const std::string line = Clean(msg);
    if (line.find_first_not_of(" \t") == std::string::npos) return;
    GameObject* go = Instantiate(chatView, chatHolder.get());
    if (auto* v = go ? go->GetComponent<ChatView>() : nullptr) v->SetUp(Clean(nickname), line, localPlayer, ingame);
}

void ChatManager::ClearLines() {
    ClearChildren(chatHolder.get());
}

}  // namespace game
