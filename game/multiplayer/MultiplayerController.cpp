#include "game/multiplayer/MultiplayerController.h"

#include "game/ads/AdManager.h"
#include "game/menu/MenuController.h"
#include "game/menu/MenuHooks.h"
#include "game/multiplayer/NetworkController.h"
#include "game/multiplayer/RoomSession.h"
#include "game/player/BackendController.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "game/shared/LoadingScreen.h"

namespace game {

using namespace engine;

namespace {

NetworkController* Network() {
    return MenuController::instance ? MenuController::instance->networkController.get() : nullptr;
}

std::string Uid() { return Global::zarvoUser ? Global::zarvoUser->UID : std::string(); }

}  // namespace

void MultiplayerController::Awake() {
    Ref<MultiplayerController> self = this;
    MenuHooks::joinMultiplayer = [self](const std::string& region) {
        if (self) self->UpdateRegion(region);
    };
}

void MultiplayerController::OnDestroy() { MenuHooks::joinMultiplayer = nullptr; }

void MultiplayerController::ShowTicketCount() {
    const bool pass = Global::hasSeasonPass;
    if (ticketCountText)
        ticketCountText->text = pass ? "You have ∞" : "You have x" + std::to_string(Global::multiplayerTicket);
    if (!multiplayerModeBtn) return;
    multiplayerModeBtn->onClick.RemoveAllListeners();
    Ref<MultiplayerController> self = this;
    if (pass || Global::multiplayerTicket > 0)
        multiplayerModeBtn->onClick.AddListener([] {
            if (NetworkController* n = Network()) n->ConnectToServer();
        });
    else
        multiplayerModeBtn->onClick.AddListener([self] {
            if (self) self->ShowAds();
        });
}

void MultiplayerController::ShowAds() {
    auto connect = [] {
        if (NetworkController* n = Network()) n->ConnectToServer();
    };
    if (AdManager::instance)
        AdManager::instance->ShowGoogleRewardAd(connect);
    else
        connect();
}

void MultiplayerController::UseOneTicket() {
    if (Global::hasSeasonPass || Global::multiplayerTicket <= 0) return;
    if (BackendController::instance)
        BackendController::instance->StoreMultiplayerTicket(Uid(), Global::multiplayerTicket - 1).OnSuccess([] {});
}

void MultiplayerController::UpdateRegion(const std::string& region) {
    if (LoadingScreen::instance) LoadingScreen::instance->Show("");
    std::string label = region == kTesolund ? "Asia" : region;
    if (auto r = RegionFromName(label))
        currentRegion = *r;
    else
        Debug::LogWarning("Unknown region \"" + label + "\"; staying with " + RegionName(currentRegion));
    DetermineRegionCode();
    auto& client = RoomSession::Client();
    client.Disconnect();
    canConnectToLobby = true;
    if (!client.ConnectToRegion(regionString)) client.ConnectUsingSettings([&] {
        auto s = RoomSession::Settings();
        s.fixedRegion = regionString;
        return s;
    }());
}

std::string MultiplayerController::Region() const {
    return RoomSession::Exists() ? RoomSession::Client().CloudRegion() : std::string();
}

std::string MultiplayerController::DetectedRegion() {
    std::string code = Region();
    if (auto slash = code.find('/'); slash != std::string::npos) code = code.substr(0, slash);
    if (auto r = RegionFromCode(code)) currentRegion = *r;
    return RegionName(currentRegion);
}

void MultiplayerController::DetermineRegionCode() { regionString = RegionCode(currentRegion); }

std::string MultiplayerController::GetRoomProperty(const std::string& key, const rooms::Room* room) const {
    if (room) {
        auto it = room->customProperties.find(key);
        if (it != room->customProperties.end()) return it->second;
    }
    Debug::LogWarning("Custom property doesn't found!");
    return {};
}

std::string MultiplayerController::GetRoomProperty(const std::string& key, const rooms::RoomInfo* room) const {
    if (room) {
        auto it = room->props.find(key);
        if (it != room->props.end()) return it->second;
    }
    Debug::LogWarning("Custom property doesn't found!");
    return {};
}

std::string MultiplayerController::GetPlayerProperty(const std::string& key, const rooms::Player* player) const {
    if (player) {
        auto it = player->customProperties.find(key);
        if (it != player->customProperties.end()) return it->second;
    }
    Debug::LogWarning("Custom property doesn't found!");
    return {};
}

void MultiplayerController::SetPlayerProperties() {
    rooms::Props props(playerProperties.begin(), playerProperties.end());
    RoomSession::Client().SetLocalPlayerProperties(props);
}

void MultiplayerController::SetLocalProperty(const std::string& key, const std::string& value) {
    RoomSession::Client().SetLocalPlayerProperties(rooms::Props{{key, value}});
}

void MultiplayerController::CreateRoom(const std::string& roomName, int maxPlayer) {
    rooms::RoomOptions options;
    options.maxPlayers = maxPlayer;
    options.customProperties = rooms::Props(roomProperties.begin(), roomProperties.end());
    for (const auto& [key, value] : roomProperties)
        if (key != "Password") options.propertiesListedInLobby.push_back(key);
    RoomSession::Client().CreateRoom(roomName, options);
}

bool MultiplayerController::CheckPlayersReady() const {
    auto& client = RoomSession::Client();
    const rooms::Room* room = client.CurrentRoom();
    if (!room || !client.IsMasterClient() || room->PlayerCount() <= 1) return false;
    for (const auto& [actor, player] : room->players)
        if (player.Get("IsReady") != "true") return false;
    return true;
}

void MultiplayerController::SetLocalLobbyProperties() {
    const std::string busId = GlobalData::GetSelectedBusID();
    bool normal = false, premium = false;
    if (MenuController::instance && MenuController::instance->allBuses) {
        const auto& buses = *MenuController::instance->allBuses;
        if (buses.normalBusSO)
            for (const Bus& b : buses.normalBusSO->buses) normal |= b.busID == busId;
        if (buses.premiumBusSO)
            for (const auto& pack : buses.premiumBusSO->buses) premium |= pack.packBus.busID == busId;
    }
    if (premium && !normal) AddPlayerProperty("IsPremium", "true");
    if (normal && !premium) AddPlayerProperty("IsPremium", "false");
    AddPlayerProperty("IsReady", "false");
    AddPlayerProperty("Bus", GlobalData::selectedBus);
    AddPlayerProperty("avatar", std::to_string(Global::user ? Global::user->AvatarIndex : 0));
    SetPlayerProperties();
}

}  // namespace game
