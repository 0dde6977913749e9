#include "game/multiplayer/NetworkController.h"

#include <functional>
#include <vector>

#include "engine/core/SecureStore.h"
#include "game/menu/MenuController.h"
#include "game/multiplayer/ChatManager.h"
#include "game/multiplayer/MultiplayerController.h"
#include "game/multiplayer/PlayerView.h"
#include "game/multiplayer/RegionView.h"
#include "game/multiplayer/RoomSession.h"
#include "game/multiplayer/RoomView.h"
#include "game/multiplayer/SkinInitializer.h"
#include "game/player/BackendController.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "game/shared/ClearChildren.h"
#include "game/shared/LoadingScreen.h"
#include "game/shared/Waiter.h"

namespace game {

using namespace engine;

namespace {

MultiplayerController* Mp() {
    return MenuController::instance ? MenuController::instance->multiplayerController.get() : nullptr;
}

std::string Uid() { return Global::zarvoUser ? Global::zarvoUser->UID : std::string(); }

void ShowOverlay() {
    if (LoadingScreen::instance) LoadingScreen::instance->Show("");
}
void HideOverlay() {
    if (LoadingScreen::instance) LoadingScreen::instance->Hide();
}

template <class T>
T* Place(const Prefab& prefab, Transform* holder) {
    if (!prefab) return nullptr;
    GameObject* go = Instantiate(prefab, holder);
    return go ? go->GetComponent<T>() : nullptr;
}

int ToInt(const std::string& text, int fallback = 0) {
    try {
        return std::stoi(text);
    } catch (const std::exception&) {
        return fallback;
    }
}

bool presenceWritten = false;
// The own presence's removal still on its way, and what waits for it: a check made before it lands
// would take this device for another one.
bool removalPending = false;
std::vector<std::function<void()>> afterRemoval;

void RemovalSettled() {
    removalPending = false;
    std::vector<std::function<void()>> waiting;
    waiting.swap(afterRemoval);
    for (auto& run : waiting) run();
}

}  // namespace

void NetworkController::WritePresence() {
    if (!BackendController::instance || Uid().empty()) return;
    presenceWritten = true;
    BackendController::instance->StoreMPStatus(Uid(), Global::user ? Global::user->Username : std::string());
}

void NetworkController::RemovePresence() {
    if (!presenceWritten || !BackendController::instance || Uid().empty()) return;
    presenceWritten = false;
    removalPending = true;
    BackendController::instance->RemoveMPStatus(Uid())
        .OnSuccess([] { RemovalSettled(); })
        .OnError([](const auto&) { RemovalSettled(); });
}

void NetworkController::Awake() {
    if (MenuController::instance) MenuController::instance->networkController = this;
}

void NetworkController::Start() {
    auto& client = RoomSession::Client();
    client.AddCallbackTarget(this);
    registered_ = true;
    if (view) {
        view->viewId = kViewId;
        Ref<NetworkController> self = this;
        view->On("ShowLoadingScreen", [self](const rooms::CallInfo&, const rooms::Args&) {
            if (self) self->ShowLoadingScreen();
        });
        client.RegisterSceneView(view.get());
    }
}

void NetworkController::OnDestroy() {
    if (registered_ && RoomSession::Exists()) RoomSession::Client().RemoveCallbackTarget(this);
    registered_ = false;
}

void NetworkController::FixedUpdate() {
    if (!RoomSession::Exists() || !RoomSession::Client().IsConnectedAndReady()) return;
    t -= Time::fixedDeltaTime;
    if (t < 0) {
        if (pingText) pingText->text = std::to_string(RoomSession::Client().GetPing());
        t = pingUpdateRate;
    }
}

void NetworkController::OnApplicationPause(bool paused) {
    if (RoomSession::Exists()) RoomSession::Client().SetInBackground(paused);
    if (paused) RemovePresence();
}

void NetworkController::OnApplicationQuit() { RemovePresence(); }

// ---- connection, regions and presence ----

void NetworkController::ConnectToServer() {
    ShowOverlay();
    if (!BackendController::instance) return;
    Ref<NetworkController> self = this;
    if (removalPending) {
        afterRemoval.push_back([self] {
            if (self) self->ConnectToServer();
        });
        return;
    }
    BackendController::instance->ValidatePath("mp/" + Uid())
        .OnSuccess([self](bool exists) {
            if (!self) return;
            if (exists) {
                HideOverlay();
                Show(self->multipleInstance.get(), true);
                return;
            }
            MultiplayerController* mp = Mp();
            if (!mp || mp->regionOptions.empty()) {
                Show(self->noRegionAlert.get(), true);
            } else {
                Show(self->noRegionAlert.get(), false);
                ClearChildren(self->regionHolder.get());
                for (const std::string& label : mp->regionOptions)
                    if (auto* v = Place<RegionView>(self->regionButton, self->regionHolder.get())) v->SetUp(label);
            }
            GlobalData::GAME_MODE_TYPE = GameMode::Multiplayer;
            auto& client = RoomSession::Client();
            client.enableCloseConnection = true;
            client.automaticallySyncScene = true;
            client.SetAppVersion(GlobalData::isTesting ? "1.1" : "1.0.0");
            client.SetNickname(Global::user ? Global::user->Username : std::string());
            client.keepAliveInBackgroundSeconds = 3600;
            client.SetIdToken(SecureStore::Get("idToken"));
            client.ConnectUsingSettings(RoomSession::Settings());
        })
        .OnError([](const auto&) {
            // Without the answer nobody knows whether the account plays elsewhere: no connection.
            Debug::LogWarning("The multiplayer check did not answer");
            HideOverlay();
        });
}

void NetworkController::Disconnect() { DisconnectFromService(); }

void NetworkController::DisconnectFromService() {
    RemovePresence();
    Debug::Log("disconect runed");
    ShowOverlay();
    RoomSession::Client().Disconnect();
}

void NetworkController::OnConnectedToServer() {
    MultiplayerController* mp = Mp();
    if (mp && mp->canConnectToLobby) {
        WritePresence();
        RoomSession::Client().JoinLobby();
    } else {
        HideOverlay();
        Show(multiplayerPanel.get(), true);
        Show(goDrivePanel.get(), false);
    }
    if (SkinInitializer::instance) SkinInitializer::instance->RemoveDataSelf();
    else GlobalData::skin.clear();
}

void NetworkController::OnDisconnected(rooms::Cause) {
    Debug::Log("Disconnected called");
    MultiplayerController* mp = Mp();
    if (mp && mp->canConnectToLobby) return;
    HideOverlay();
    Show(mainMenuPanel.get(), true);
    Show(serverSelect.get(), true);
    Show(multiplayerPanel.get(), false);
    Show(roomBrowser.get(), false);
    GlobalData::GAME_MODE_TYPE = GameMode::FreeRoaming;
    RemovePresence();
    Debug::Log("Disconnected called");
}

void NetworkController::OnJoinedLobby() {
    Show(serverSelect.get(), false);
    Show(roomBrowser.get(), true);
    MultiplayerController* mp = Mp();
    if (mp) mp->canConnectToLobby = false;
    HideOverlay();
    if (mp && regionText) regionText->text = mp->DetectedRegion();
    OnLobbyStatisticsUpdate();
    if (mp) mp->SetLocalLobbyProperties();
}

void NetworkController::OnLobbyStatisticsUpdate() {
    if (currentPlayerText)
        currentPlayerText->text = std::to_string(RoomSession::Client().CountOfPlayers() + extraJotoDiteChan);
}

// ---- the browser ----

void NetworkController::OnRoomListUpdate(const std::vector<rooms::RoomInfo>& changed) {
    MultiplayerController* mp = Mp();
    for (const rooms::RoomInfo& info : changed) {
        if (mp) {
            if (info.removed)
                mp->cachedRoomList.erase(info.name);
            else
                mp->cachedRoomList[info.name] = info;
        }
        auto row = std::find_if(UIRoomButtons.begin(), UIRoomButtons.end(),
                                [&](const Ref<RoomView>& r) { return r && r->roomNameString == info.name; });
        if (info.removed) {
            if (row != UIRoomButtons.end()) {
                if (*row) Object::Destroy((*row)->gameObject());
                UIRoomButtons.erase(row);
            }
            continue;
        }
        RoomView* v = row != UIRoomButtons.end() ? row->get() : nullptr;
        if (!v) {
            v = Place<RoomView>(roomPrefab, roomsContent.get());
            if (!v) continue;
            UIRoomButtons.push_back(v);
        }
        auto prop = [&](const char* key) {
            auto it = info.props.find(key);
            return it == info.props.end() ? std::string() : it->second;
        };
        const bool special = prop("SpecialMode") == "true";
        v->SetUp(info.name, std::to_string(info.players) + "/" + std::to_string(info.maxPlayers), prop("Status"),
                 prop("IsPrivate") == "true", special, prop("IsExclusive") == "true", special ? prop("BusID") : "");
    }
    std::erase_if(UIRoomButtons, [](const Ref<RoomView>& r) { return !r; });
    Show(noRoomsYet.get(), UIRoomButtons.empty());
}

void NetworkController::OnCreateRoomFailed(rooms::Error, const std::string& why) {
    Debug::LogWarning("Room creation failed: " + why);
    HideOverlay();
    MultiplayerController::SetLocalProperty("JoinPassword", "");
}

void NetworkController::OnJoinRoomFailed(rooms::Error error, const std::string& why) {
    Debug::LogWarning("Joining the room failed: " + why);
    HideOverlay();
    MultiplayerController::SetLocalProperty("JoinPassword", "");
    // The service checks the password: a wrong one never gets in.
    if (error == rooms::Error::WrongPassword) Show(wrongPassUI.get(), true);
}

void NetworkController::ShowPasswordInput(const std::string& room) {
    if (privatePasswordIF) privatePasswordIF->set_text("");
    Show(passwordInputPanel.get(), true);
    roomName = room;
}

void NetworkController::JoinPasswordedRoom() {
    MultiplayerController::SetLocalProperty("JoinPassword", privatePasswordIF ? privatePasswordIF->text() : "");
    ShowOverlay();
    Show(passwordInputPanel.get(), false);
    Show(wrongPassUI.get(), false);
    GlobalData::isSpecialTrip = pendingSpecial;
    GlobalData::specialTripBusID = pendingBusID;
    joinedWithPassword = true;
    RoomSession::Client().JoinRoom(roomName);
}

void NetworkController::ShowRoomFull() { Show(roomFullPanel.get(), true); }
void NetworkController::ShowRoomInGame() { Show(roomInGamePanel.get(), true); }

// ---- the lobby ----

void NetworkController::OnJoinedRoom() {
    Show(lobbyPanel.get(), true);
    Show(roomBrowser.get(), false);
    Show(roomCreationPanel.get(), false);
    HideOverlay();
    PlacePlayerList();
    FillLobbyLabels();
    HideOverlay();
    auto& client = RoomSession::Client();
    ticketSpent_ = false;
    MultiplayerController* mp = Mp();
    if (mp && (!joinedWithPassword || client.LocalPlayer().Get("JoinPassword").empty())) {
        mp->UseOneTicket();
        ticketSpent_ = true;
    }
    roomName.clear();
    if (passwordIF) passwordIF->set_text("");
    if (mp) mp->SetPlayerProperties();
    const rooms::Room* room = client.CurrentRoom();
    if (room) {
        GlobalData::currentWeatherMode = static_cast<WeatherMode>(ToInt(room->Get("Weather")));
        GlobalData::SELECTED_TERMINAL = ToInt(room->Get("SelectedTerminal"));
        GlobalData::SELECTED_ROUTE = ToInt(room->Get("SelectedRoute"));
    }
    if (client.IsMasterClient()) {
        if (startButton) startButton->interactable = false;
        if (readyButtonText) readyButtonText->text = "Start";
    } else if (readyButtonText) {
        readyButtonText->text = client.LocalPlayer().Get("IsReady") == "true" ? "Not Ready" : "Ready";
        if (startButton) startButton->interactable = true;
    }
}

void NetworkController::FillLobbyLabels() {
    const rooms::Room* room = RoomSession::Client().CurrentRoom();
    if (!room) return;
    GlobalData::SELECTED_TERMINAL_ID = room->Get("StartTerminal");
    GlobalData::SELECTED_ROUTE_ID = room->Get("EndTerminal");
    if (terminals) {
        for (const Terminal& terminal : terminals->terminals) {
            if (terminal.terminalId != GlobalData::SELECTED_TERMINAL_ID) continue;
            GlobalData::SELECTED_TERMINAL_NAME = terminal.terminalName;
            for (const Route& r : terminal.availableRoutes) {
                if (r.routeId != GlobalData::SELECTED_ROUTE_ID) continue;
                GlobalData::SELECTED_ROUTE_NAME = r.routeName;
                GlobalData::DEFAULT_SUBSCENE = r.subScenesNames.empty() ? "" : r.subScenesNames.front();
                break;
            }
            break;
        }
    }
    if (startTerminalText) startTerminalText->text = GlobalData::SELECTED_TERMINAL_NAME;
    if (endTerminalText) endTerminalText->text = GlobalData::SELECTED_ROUTE_NAME;
    UpdatePlayersText();
    if (roomNameText) roomNameText->text = room->name;
    if (trafficText) trafficText->text = "OFF";
    if (voiceText) voiceText->text = "OFF";
}

void NetworkController::UpdatePlayersText() {
    const rooms::Room* room = RoomSession::Client().CurrentRoom();
    if (room && playersText) playersText->text = std::to_string(room->PlayerCount()) + "/" + std::to_string(room->maxPlayers);
}

void NetworkController::UpdateStartButton() {
    auto& client = RoomSession::Client();
    MultiplayerController* mp = Mp();
    if (client.IsMasterClient() && startButton && mp) startButton->interactable = mp->CheckPlayersReady();
}

void NetworkController::PlacePlayerList() {
    ClearChildren(playerHolder.get());
    playerListEntries.clear();
    myPlayer = nullptr;
    auto& client = RoomSession::Client();
    const rooms::Room* room = client.CurrentRoom();
    if (!room) return;
    MultiplayerController* mp = Mp();
    if (client.IsMasterClient() && mp) {
        mp->AddPlayerProperty("IsReady", "true");
        mp->SetPlayerProperties();
    }
    for (const auto& [actor, player] : room->players) {
        const std::string busId = player.Get("Bus");
        std::string busName;
        if (buses) {
            if (player.Get("IsPremium") == "true") {
                if (buses->premiumBusSO)
                    for (const auto& pack : buses->premiumBusSO->buses)
                        if (pack.packBus.busID == busId) busName = pack.packBus.busName;
            } else if (buses->normalBusSO) {
                for (const Bus& b : buses->normalBusSO->buses)
                    if (b.busID == busId) busName = b.busName;
            }
        }
        const bool ready = player.Get("IsReady") == "true";
        const int avatar = ToInt(player.Get("avatar"));
        std::shared_ptr<Sprite> picture;
        if (avatar >= 0 && static_cast<size_t>(avatar) < allAvatars.size()) picture = allAvatars[static_cast<size_t>(avatar)];
        PlayerView* row = Place<PlayerView>(playerView, playerHolder.get());
        if (!row) continue;
        row->gameObject()->name = "Player" + std::to_string(actor);
        row->networkPlayer = player;
        row->SetUp(player.nickName, busName, ready, picture);
        playerListEntries[actor] = row;
        if (actor == client.LocalPlayer().actorNumber) myPlayer = row;
        row->UpdateKickUI();
    }
}

void NetworkController::OnStart() {
    auto& client = RoomSession::Client();
    if (!client.InRoom()) return;
    if (!client.IsMasterClient()) {
        ManageReady();
        return;
    }
    MultiplayerController* mp = Mp();
    if (!mp || !mp->CheckPlayersReady()) return;
    if (view) view->Call("ShowLoadingScreen", rooms::Target::All, {});
    client.SetRoomProperties(rooms::Props{{"Status", "In Game"}});
    client.CloseRoom();
    if (SkinInitializer::instance) {
        if (GlobalData::isSpecialTrip)
            SkinInitializer::instance->SpecialTripSkin();
        else
            SkinInitializer::instance->AskAllToPushSkin();
    }
}

void NetworkController::ManageReady() {
    const bool wasReady = RoomSession::Client().LocalPlayer().Get("IsReady") == "true" || (myPlayer && myPlayer->playerReady);
    if (myPlayer) myPlayer->ManageReadyStatus();
    if (readyButtonText) readyButtonText->text = wasReady ? "Ready" : "Not Ready";
}

void NetworkController::ShowLoadingScreen() {
    ShowOverlay();
    if (SkinInitializer::instance) SkinInitializer::instance->ExpectExchange();
}

void NetworkController::LoadGame() {
    auto& client = RoomSession::Client();
    if (!client.InRoom() || !terminals) return;
    const auto t = static_cast<size_t>(GlobalData::SELECTED_TERMINAL);
    const auto r = static_cast<size_t>(GlobalData::SELECTED_ROUTE);
    if (t >= terminals->terminals.size() || r >= terminals->terminals[t].availableRoutes.size()) {
        Debug::LogError("The room's route is not in the catalogue");
        return;
    }
    GlobalData::SELECTED_MOTHER_SCENE_NAME = terminals->terminals[t].availableRoutes[r].motherSceneName;
    client.LoadLevel(terminals->terminals[t].availableRoutes[r].motherSceneName + " MP");
}

void NetworkController::OnPlayerEnteredRoom(const rooms::Player&) {
    PlacePlayerList();
    UpdatePlayersText();
    UpdateStartButton();
}

void NetworkController::OnPlayerLeftRoom(const rooms::Player& player) {
    if (SkinInitializer::instance) SkinInitializer::instance->RemoveDataOther(std::to_string(player.actorNumber));
    auto it = playerListEntries.find(player.actorNumber);
    if (it != playerListEntries.end()) {
        if (it->second) {
            it->second->transform()->SetParent(nullptr, false);
            Object::Destroy(it->second->gameObject());
        }
        playerListEntries.erase(it);
    }
    UpdatePlayersText();
    UpdateStartButton();
}

void NetworkController::OnMasterClientSwitched(const rooms::Player& master) {
    auto& client = RoomSession::Client();
    if (master.actorNumber != client.LocalPlayer().actorNumber) return;
    for (auto& [actor, row] : playerListEntries)
        if (row) row->UpdateKickUI();
    if (MultiplayerController* mp = Mp()) {
        mp->AddPlayerProperty("IsReady", "true");
        mp->SetPlayerProperties();
    }
    if (myPlayer) {
        myPlayer->playerReady = true;
        myPlayer->SetPlayerReady(true);
    }
    UpdateStartButton();
    if (readyButtonText) readyButtonText->text = "Start";
}

void NetworkController::OnRoomPropertiesUpdate(const rooms::Props&) {
    for (auto& row : UIRoomButtons)
        if (row) row->UpdateStatus();
}

void NetworkController::OnPlayerPropertiesUpdate(const rooms::Player& player, const rooms::Props& changed) {
    auto row = playerListEntries.find(player.actorNumber);
    if (row != playerListEntries.end() && row->second && changed.count("IsReady")) {
        row->second->playerReady = changed.at("IsReady") == "true";
        row->second->SetPlayerReady(row->second->playerReady);
        row->second->networkPlayer = player;
    }
    UpdateStartButton();
    auto& client = RoomSession::Client();
    auto pass = changed.find("JoinPassword");
    if (player.actorNumber == client.LocalPlayer().actorNumber && pass != changed.end() && pass->second.empty() &&
        joinedWithPassword && !ticketSpent_) {
        ticketSpent_ = true;
        if (MultiplayerController* mp = Mp()) mp->UseOneTicket();
    }
}

void NetworkController::LeaveRoom() {
    if (SkinInitializer::instance) SkinInitializer::instance->RemoveDataSelf();
    else GlobalData::skin.clear();
    RoomSession::Client().LeaveRoom();
}

void NetworkController::OnLeftRoom() {
    auto& client = RoomSession::Client();
    const bool kicked = client.LocalPlayer().Get("Kicked") == "true";
    const bool refused = !client.LocalPlayer().Get("JoinPassword").empty();
    Disconnect();
    if (SkinInitializer::instance) SkinInitializer::instance->RemoveDataSelf();
    else GlobalData::skin.clear();
    if (kicked)
        Show(kickedPanel.get(), true);
    else if (refused)
        Show(wrongPassUI.get(), true);
    playerListEntries.clear();
    if (MultiplayerController* mp = Mp()) {
        mp->AddPlayerProperty("IsReady", "false");
        mp->SetPlayerProperties();
    }
    MultiplayerController::SetLocalProperty("Kicked", "false");
    MultiplayerController::SetLocalProperty("JoinPassword", "");
    joinedWithPassword = false;
    if (lobbyPanel)
        if (auto* chat = lobbyPanel->GetComponentInChildren<ChatManager>(true)) chat->ClearLines();
    Show(lobbyPanel.get(), false);
    Show(roomBrowser.get(), true);
}

}  // namespace game
