#include "game/multiplayer/RacerPositionController.h"

#include <algorithm>

#include "game/ads/AdManager.h"
#include "game/multiplayer/NetworkController.h"
#include "game/multiplayer/RoomSession.h"
#include "game/multiplayer/WaiterView.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"

namespace game {

using namespace engine;

void RacerPositionController::Awake() {
    if (instance && instance.get() != this) return;
    instance = this;
}

void RacerPositionController::Start() {
    RoomSession::Client().AddCallbackTarget(this);
    registered_ = true;
}

void RacerPositionController::OnDestroy() {
    if (registered_ && RoomSession::Exists()) RoomSession::Client().RemoveCallbackTarget(this);
    registered_ = false;
    if (instance.get() == this) instance = nullptr;
}

void RacerPositionController::OnApplicationPause(bool paused) {
    if (paused) NetworkController::RemovePresence();
}

void RacerPositionController::OnApplicationQuit() { NetworkController::RemovePresence(); }

void RacerPositionController::AddRacer(const std::string& racer) {
    ShowAlert(racer + " has completed the trip!");
}

void RacerPositionController::OnPlayerPropertiesUpdate(const rooms::Player& player, const rooms::Props& changed) {
    auto it = changed.find(kFinishedKey);
    if (it == changed.end() || it->second != "true") return;
    if (std::find(completedRacer.begin(), completedRacer.end(), player.nickName) != completedRacer.end()) return;
    completedRacer.push_back(player.nickName);
    if (player.isLocal || player.actorNumber == RoomSession::Client().LocalPlayer().actorNumber)
        ShowResult(static_cast<int>(completedRacer.size()));
}

void RacerPositionController::FinishRace() {
    if (finished) return;
    finished = true;
    if (overlay) overlay->SetActive(true);
    if (racefinishedPanel) racefinishedPanel->SetActive(true);
    if (positionText) positionText->text = "";
    if (rewardText) rewardText->text = "00";
    if (bonusText) bonusText->text = "00";
    if (totalRewardText) totalRewardText->text = "00";
    RoomSession::Client().SetLocalPlayerProperties({{kFinishedKey, "true"}});
    if (!Global::hasSeasonPass && AdManager::instance) AdManager::instance->ShowGoogleInterstitialAd();
}

void RacerPositionController::ShowResult(int place) {
    if (positionText) positionText->text = std::to_string(place);
}

void RacerPositionController::ShowAlert(const std::string& alertMsg) {
    if (!alert) return;
    GameObject* line = Instantiate(alert, alertHolder.get());
    if (!line) return;
    if (auto* t = line->GetComponent<Text>()) t->text = alertMsg;
    Object::Destroy(line, kAlertSeconds);
}

void RacerPositionController::DisableResultPanel() {
    if (racefinishedPanel) racefinishedPanel->SetActive(false);
    if (overlay) overlay->SetActive(false);
}

void RacerPositionController::ClaimReward() {
    DisableResultPanel();
    LeaveRoom();
}

void RacerPositionController::ClaimDoubleReward() {
    Ref<RacerPositionController> self = this;
    auto grant = [self] {
        if (self) self->Giving2xReward();
    };
    if (AdManager::instance)
        AdManager::instance->ShowGoogleRewardAd(grant);
    else
        grant();
}

void RacerPositionController::Giving2xReward() {
    DisableResultPanel();
    LeaveRoom();
    Debug::Log("Claimed 2x Reward!");
}

void RacerPositionController::LeaveRoom() {
    GlobalData::busSpawned = false;
    auto& client = RoomSession::Client();
    if (client.InRoom())
        client.LeaveRoom();
    else
        OnLeftRoom();
}

void RacerPositionController::OnLeftRoom() {
    if (leaving_) return;
    leaving_ = true;
    // The next room starts unfinished: the local properties travel with the next join.
    RoomSession::Client().SetLocalPlayerProperties({{kFinishedKey, "false"}});
    NetworkController::RemovePresence();
    RoomSession::Client().Disconnect();
    GlobalData::busSpawned = false;
    SceneManager::LoadScene(0);
}

void RacerPositionController::OnPlayerLeftRoom(const rooms::Player& player) {
    ShowAlert(player.nickName + " has left the game!");
    if (WaiterView::instance) WaiterView::instance->Check();
}

}  // namespace game
