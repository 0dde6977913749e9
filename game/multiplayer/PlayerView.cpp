#include "game/multiplayer/PlayerView.h"

#include "game/menu/MenuController.h"
#include "game/multiplayer/MultiplayerController.h"
#include "game/multiplayer/RoomSession.h"

namespace game {

using namespace engine;

void PlayerView::SetUp(const std::string& playerName, const std::string& busName, bool isReady,
                       const std::shared_ptr<Sprite>& sprite) {
    if (playerNameText) playerNameText->text = playerName;
    if (busNameText) busNameText->text = busName;
    playerReady = isReady;
    SetPlayerReady(isReady);
    if (playerAvatar) playerAvatar->sprite = sprite;
}

void PlayerView::SetPlayerReady(bool isReady) {
    if (statusText) statusText->text = isReady ? "Ready" : "Not Ready";
    if (bg) bg->sprite = isReady ? readySprite : notReadySprite;
}

void PlayerView::ManageReadyStatus() {
    MultiplayerController* mp = MenuController::instance ? MenuController::instance->multiplayerController.get() : nullptr;
    if (!mp) return;
    playerReady = !playerReady;
    mp->AddPlayerProperty("IsReady", playerReady ? "true" : "false");
    mp->SetPlayerProperties();
    SetPlayerReady(playerReady);
}

void PlayerView::UpdateKickUI() {
    auto& client = RoomSession::Client();
    const bool show = client.IsMasterClient() && networkPlayer.actorNumber != client.LocalPlayer().actorNumber;
    if (kickButton) kickButton->SetActive(show);
}

void PlayerView::Kick() {
    // The service writes the player's "Kicked" itself and delivers it before the close.
    auto& client = RoomSession::Client();
    if (client.IsMasterClient()) client.CloseConnection(networkPlayer.actorNumber);
}

}  // namespace game
