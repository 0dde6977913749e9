#pragma once
// The service's callbacks, all on the main thread. Override what you need.
#include <string>
#include <vector>

#include "packages/rooms/RoomTypes.h"

namespace rooms {

class NetView;

class RoomCallbacks {
public:
    virtual ~RoomCallbacks() = default;
    virtual void OnConnectedToServer() {}  // lobbies and rooms may now be joined
    virtual void OnDisconnected(Cause) {}
    virtual void OnJoinedLobby() {}
    virtual void OnLeftLobby() {}
    virtual void OnRoomListUpdate(const std::vector<RoomInfo>&) {}
    virtual void OnLobbyStatisticsUpdate() {}
    virtual void OnCreatedRoom() {}
    virtual void OnCreateRoomFailed(Error, const std::string&) {}
    virtual void OnJoinedRoom() {}
    virtual void OnJoinRoomFailed(Error, const std::string&) {}
    virtual void OnLeftRoom() {}
    virtual void OnPlayerEnteredRoom(const Player&) {}
    virtual void OnPlayerLeftRoom(const Player&) {}
    virtual void OnMasterClientSwitched(const Player&) {}
    virtual void OnRoomPropertiesUpdate(const Props&) {}
    virtual void OnPlayerPropertiesUpdate(const Player&, const Props&) {}
    virtual void OnRoomClosed() {}
    // A request the server refused outside joining and creating (not the master, too large, ...).
    virtual void OnOperationFailed(wire::Type, Error, const std::string&) {}
};

// On a spawned object's components: runs once the object exists on this client.
class NetSpawnHandler {
public:
    virtual ~NetSpawnHandler() = default;
    virtual void OnNetworkSpawn(NetView& view) = 0;
};

}  // namespace rooms
