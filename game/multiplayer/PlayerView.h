#pragma once
// One player's row in the room lobby.
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "packages/rooms/RoomTypes.h"

namespace game {

class PlayerView : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Text> playerNameText, busNameText, statusText;
    engine::Ref<engine::Image> bg;
    std::shared_ptr<engine::Sprite> readySprite, notReadySprite;
    engine::Ref<engine::GameObject> kickButton;
    engine::Ref<engine::Image> playerAvatar;
    rooms::Player networkPlayer;
    bool playerReady = false;

    void SetUp(const std::string& playerName, const std::string& busName, bool isReady,
               const std::shared_ptr<engine::Sprite>& sprite);
    // The own row: ready and not ready swap, and the player table is sent.
    void ManageReadyStatus();
    void SetPlayerReady(bool isReady);
    void UpdateKickUI();
    void Kick();
};

}  // namespace game
