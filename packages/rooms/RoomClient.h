#pragma once
// The game's side of the room service: connection by settings or to a region, the default
// lobby, rooms with properties and a master client, remote calls by name, networked objects and
// the room-wide scene load. Every callback runs on the main thread, during a frame.
//
//   rooms::RoomClient client;
//   client.SetIdToken(token); client.SetNickname("ada"); client.SetAppVersion("1.0.0");
//   client.AddCallbackTarget(&myCallbacks);
//   client.ConnectUsingSettings(settings);   // ... OnConnectedToServer
//   client.JoinLobby();                       // ... OnJoinedLobby, OnRoomListUpdate
//   client.CreateRoom("ORVA07053", options);  // ... OnCreatedRoom, OnJoinedRoom
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "packages/rooms/NetView.h"
#include "packages/rooms/RoomCallbacks.h"
#include "packages/rooms/RoomTypes.h"

namespace rooms {

class RoomClient {
public:
    RoomClient();
    ~RoomClient();  // leaves politely
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    // ---- before connecting ----
    void SetIdToken(std::string idToken);
    void SetNickname(std::string nickname);
    const std::string& NickName() const;
    void SetAppVersion(std::string version);  // players of different versions never meet
    const std::string& AppVersion() const;
    bool enableCloseConnection = false;       // the master may close other players' connections
    bool automaticallySyncScene = false;      // follow the master's room-wide scene loads
    int keepAliveInBackgroundSeconds = 3600;

    // ---- connection ----
    bool ConnectUsingSettings(const ServerSettings& settings);
    bool ConnectToRegion(const std::string& regionCode);  // same server settings, another region
    void Disconnect();
    bool IsConnected() const;          // a link to the server exists, accepted or not
    bool IsConnectedAndReady() const;  // accepted: lobbies and rooms may be joined
    ClientState State() const;
    const std::string& CloudRegion() const;  // the connected region's code
    int CountOfPlayers() const;               // online in this region and version
    int CountOfPlayersInRooms() const;
    int CountOfRooms() const;
    int GetPing() const;                      // round trip in milliseconds
    Error LastError() const;                  // why the last connection was refused
    // The app went to or came back from the background: the server keeps the player for
    // keepAliveInBackgroundSeconds meanwhile.
    void SetInBackground(bool inBackground);

    // ---- lobby and rooms ----
    bool JoinLobby();
    bool LeaveLobby();
    bool InLobby() const;
    const std::map<std::string, RoomInfo>& CachedRooms() const;
    bool CreateRoom(const std::string& name, const RoomOptions& options);
    bool JoinRoom(const std::string& name);
    bool LeaveRoom();
    bool InRoom() const;
    const Room* CurrentRoom() const;
    const Player& LocalPlayer() const;
    bool IsMasterClient() const;
    const Player* MasterClient() const;
    // Set before joining, they travel with the join and are in place before anyone sees the player.
    bool SetLocalPlayerProperties(const Props& props);
    bool SetRoomProperties(const Props& props);  // master client only
    bool CloseRoom();                            // master client only; one-way
    bool CloseConnection(std::int32_t actor);    // master client only: "Kicked" reaches it first

    // ---- remote calls and networked objects ----
    // A call to All runs the sender's own handler at once, then goes to the others.
    bool Call(std::int32_t viewId, const std::string& method, Target target, Args args);
    void RegisterTemplate(const std::string& name, engine::Prefab prefab);
    // Creates the object here at once and on every other client of the room.
    NetView* Instantiate(const std::string& templateName, engine::Vector3 position, engine::Quaternion rotation);
    void Destroy(NetView* view);  // own objects: gone everywhere
    void RegisterSceneView(NetView* view);
    NetView* FindView(std::int32_t viewId) const;
    void SendPose(const NetView& view);

    // Master client: every client of the room loads the scene; incoming events wait meanwhile.
    bool LoadLevel(const std::string& sceneName);
    bool IsLoadingLevel() const;

    void AddCallbackTarget(RoomCallbacks* target);
    void RemoveCallbackTarget(RoomCallbacks* target);

    // Drops the connection without a word, as a killed app would. For tests.
    void AbandonConnection();

    struct Impl;

private:
    friend class NetView;
    void ForgetView(NetView* view);
    std::shared_ptr<Impl> impl_;
};

}  // namespace rooms
