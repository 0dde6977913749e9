#pragma once
// The menu's side of the room service: the presence guard and the first connection, the region
// buttons, the lobby and its room browser, joining (with a password too), and the room lobby
// with its ready, start, kick and leave. Receives the service's callbacks.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/player/catalog/AllBusesScriptable.h"
#include "game/player/catalog/TerminalObject.h"
#include "packages/rooms/NetView.h"
#include "packages/rooms/RoomCallbacks.h"

namespace game {

class PlayerView;
class RoomView;

class NetworkController : public engine::MonoBehaviour, public rooms::RoomCallbacks {
public:
    // Connection, regions and presence.
    engine::Ref<engine::GameObject> multiplayerPanel, goDrivePanel, mainMenuPanel, serverSelect, roomBrowser,
        noRegionAlert, multipleInstance;
    engine::Ref<engine::Text> regionText, pingText, currentPlayerText;
    engine::Prefab regionButton;  // a template whose root carries a RegionView
    engine::Ref<engine::Transform> regionHolder;
    int extraJotoDiteChan = 0;
    float t = 0;
    float pingUpdateRate = 2;

    // Creation and the browser.
    engine::Ref<engine::GameObject> roomCreationPanel, noRoomsYet, passwordInputPanel, wrongPassUI, roomFullPanel,
        roomInGamePanel, preimumRoom;
    engine::Ref<engine::InputField> privatePasswordIF;
    engine::Prefab roomPrefab;  // a template whose root carries a RoomView
    engine::Ref<engine::Transform> roomsContent;
    std::vector<engine::Ref<RoomView>> UIRoomButtons;
    std::string roomName;

    // The lobby.
    std::shared_ptr<AllBusesScriptable> buses;
    std::shared_ptr<TerminalObject> terminals;
    engine::Ref<engine::GameObject> lobbyPanel, kickedPanel;
    engine::Ref<engine::Button> startButton;
    engine::Ref<engine::InputField> passwordIF;
    engine::Ref<engine::Text> readyButtonText, startTerminalText, endTerminalText, playersText, roomNameText, trafficText,
        voiceText;
    engine::Prefab playerView;  // a template whose root carries a PlayerView
    engine::Ref<engine::Transform> playerHolder;
    std::vector<std::shared_ptr<engine::Sprite>> allAvatars;
    std::map<std::int32_t, engine::Ref<PlayerView>> playerListEntries;
    engine::Ref<PlayerView> myPlayer;
    engine::Ref<rooms::NetView> view;  // the scene view of "ShowLoadingScreen"

    static constexpr std::int32_t kViewId = 1;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    void ConnectToServer();
    void Disconnect();
    // The same from any scene (the pause menu's exit in a race).
    static void DisconnectFromService();

    void ShowPasswordInput(const std::string& room);
    void JoinPasswordedRoom();
    void ShowRoomFull();
    void ShowRoomInGame();

    void OnStart();
    void LeaveRoom();
    void LoadGame();
    void ShowLoadingScreen();

    // The special flag and bus id of the row that opened the password panel.
    bool pendingSpecial = false;
    std::string pendingBusID;
    // The next join went through the password panel: its ticket waits for the admission.
    bool joinedWithPassword = false;

    // The service's callbacks.
    void OnConnectedToServer() override;
    void OnDisconnected(rooms::Cause cause) override;
    void OnJoinedLobby() override;
    void OnLobbyStatisticsUpdate() override;
    void OnRoomListUpdate(const std::vector<rooms::RoomInfo>& rooms) override;
    void OnCreateRoomFailed(rooms::Error, const std::string&) override;
    void OnJoinRoomFailed(rooms::Error error, const std::string&) override;
    void OnJoinedRoom() override;
    void OnLeftRoom() override;
    void OnPlayerEnteredRoom(const rooms::Player&) override;
    void OnPlayerLeftRoom(const rooms::Player& player) override;
    void OnMasterClientSwitched(const rooms::Player& master) override;
    void OnRoomPropertiesUpdate(const rooms::Props& changed) override;
    void OnPlayerPropertiesUpdate(const rooms::Player& player, const rooms::Props& changed) override;

    // Removes "mp/<uid>" when this device wrote it: a refused second device leaves the first's.
    static void RemovePresence();
    static void WritePresence();

private:
    void PlacePlayerList();
    void FillLobbyLabels();
    void UpdatePlayersText();
    void UpdateStartButton();
    void ManageReady();
    static void Show(engine::GameObject* go, bool on) {
        if (go) go->SetActive(on);
    }
    bool ticketSpent_ = false;
    bool registered_ = false;
};

}  // namespace game
