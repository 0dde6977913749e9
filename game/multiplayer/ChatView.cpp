#include "game/multiplayer/ChatView.h"

#include "game/multiplayer/RoomSession.h"

namespace game {

using namespace engine;

void ChatView::SetUp(const std::string& sender, const std::string& msg, int userID, bool _inGame) {
    if (nameText) {
        nameText->text = sender;
        nameText->color = userID == RoomSession::Client().LocalPlayer().actorNumber ? localSender : remoteSender;
    }
    if (msgTxt) msgTxt->text = msg;
    inGame = _inGame;
    if (inGame) Object::Destroy(gameObject(), kRaceLineSeconds);
}

}  // namespace game
