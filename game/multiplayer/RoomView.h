#pragma once
// One row of the room browser.
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Text.h"

namespace game {

class RoomView : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> specialIcon;
    engine::Ref<engine::Text> roomName, playersInRoom, roomStatus, roomType;
    std::string roomNameString;
    bool roomLocked = false;
    bool isExclusive = false;
    bool isSpecial = false;
    std::string busID;

    void SetUp(const std::string& name, const std::string& players, const std::string& status, bool isLocked,
               bool isSpecialTrip, bool _isExclusive, const std::string& bus);
    void JoinRoom();
    // The room this player is in changed its properties: the status follows.
    void UpdateStatus();
};

}  // namespace game
