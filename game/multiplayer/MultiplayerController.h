#pragma once
// The menu's multiplayer logic: the ticket gate, the region switch, and the room and player
// property tables every client of a room agrees on.
#include <map>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/multiplayer/Regions.h"
#include "packages/rooms/RoomTypes.h"

namespace game {

class MultiplayerController : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Text> ticketCountText;
    engine::Ref<engine::Button> multiplayerModeBtn;
    bool canConnectToLobby = false;
    std::vector<std::string> regionOptions;
    Regions currentRegion = Regions::Asia;
    std::string regionString;

    std::map<std::string, std::string> roomProperties;
    std::map<std::string, std::string> playerProperties;
    std::map<std::string, rooms::RoomInfo> cachedRoomList;

    void Awake() override;
    void OnDestroy() override;
    void ShowTicketCount();
    void ShowAds();
    void UseOneTicket();
    void UpdateRegion(const std::string& region);
    std::string DetectedRegion();
    void DetermineRegionCode();
    std::string Region() const;

    void AddRoomProperty(const std::string& key, const std::string& value) { roomProperties[key] = value; }
    void AddPlayerProperty(const std::string& key, const std::string& value) { playerProperties[key] = value; }
    std::string GetRoomProperty(const std::string& key, const rooms::Room* room) const;
    std::string GetRoomProperty(const std::string& key, const rooms::RoomInfo* room) const;
    std::string GetPlayerProperty(const std::string& key, const rooms::Player* player) const;
    // The whole player table as the local player's properties; keys not in it stay as they are.
    void SetPlayerProperties();
    // One key of the local player, outside the table ("Kicked", "JoinPassword").
    static void SetLocalProperty(const std::string& key, const std::string& value);
    void CreateRoom(const std::string& roomName, int maxPlayer);
    bool CheckPlayersReady() const;

    // The lobby was joined: the selected bus's list, not ready, the bus and the avatar.
    void SetLocalLobbyProperties();

    static constexpr const char* kTesolund = "Tesolund";
};

}  // namespace game
