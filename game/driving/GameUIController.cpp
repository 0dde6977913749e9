#include "game/driving/GameUIController.h"

#include "game/ads/AdManager.h"
#include "game/driving/GameController.h"
#include "game/driving/SettingsQIRO.h"
#include "game/player/BackendController.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "game/shared/CurrencyController.h"

namespace game {

using namespace engine;

namespace {

std::string Uid() { return Global::zarvoUser ? Global::zarvoUser->UID : std::string(); }

// Paid onto the stored balance, not the one held on the device.
void PayCoins(float amount) {
    if (auto* backend = BackendController::instance.get())
        backend->ChangeCoins(Uid(), amount);
    else
        Global::coins += amount;
}

}  // namespace

void GameUIController::Start() {
    bool mp = GlobalData::GAME_MODE_TYPE == GameMode::Multiplayer;
    if (muteUnmuteBtn) muteUnmuteBtn->gameObject()->SetActive(mp);
    if (chatBtn) chatBtn->gameObject()->SetActive(mp);
}

void GameUIController::ShowTripChecks(bool inTime, bool safe) {
    if (inTimeJourneyToggle) inTimeJourneyToggle->set_isOn(inTime);
    if (inTimeJourneyCross) inTimeJourneyCross->SetActive(!inTime);
    if (driveSafelyToggle) driveSafelyToggle->set_isOn(safe);
    if (driveSafelyCross) driveSafelyCross->SetActive(!safe);
}

void GameUIController::ShowMissionCompletePopup(int _earnedXP, int _earnedCoin, int _bonusAmount) {
    if (tripPaid_) return;
    tripPaid_ = true;
    int xp = _earnedXP;
    if (Global::hasSeasonPass && xp <= 25) xp *= 2;
    PlayerPrefs::SetInt("xp", xp);
    int total = _earnedCoin + _bonusAmount;
    shownXp_ = xp;
    shownTotal_ = total;
    if (xpText) xpText->text = std::to_string(xp);
    if (rewardCoinText) rewardCoinText->text = CurrencyController::CacualateToShort(static_cast<float>(_earnedCoin));
    if (xpBonusText) xpBonusText->text = CurrencyController::CacualateToShort(static_cast<float>(_bonusAmount));
    if (totalRewardText) totalRewardText->text = CurrencyController::CacualateToShort(static_cast<float>(total));
    if (popupParent) popupParent->SetActive(true);
    if (missionWinPopup) missionWinPopup->SetActive(true);
    if (Global::statistics) Global::statistics->totalXP += xp;
    PayCoins(static_cast<float>(total));
    if (doubleCoinAdBtn) {
        doubleCoinAdBtn->onClick.RemoveAllListeners();
        doubleCoinAdBtn->onClick.AddListener([this, total] { DoubleCoinAds(total); });
    }
}

void GameUIController::DoubleCoinAds(int earnedCoins) {
    if (doubled_) return;
    doubled_ = true;
    if (doubleCoinAdBtn) doubleCoinAdBtn->interactable = false;
    Ref<GameUIController> self(this);
    auto grant = [self, earnedCoins] {
        // The coins were earned by watching: paid even when the popup is already gone.
        PayCoins(static_cast<float>(earnedCoins));
        if (!self) return;
        auto* gc = GameController::instance.get();
        if (gc && gc->settingsQIRO) gc->settingsQIRO->UpdateStatsForWinMissionAndBackToMainMenu();
    };
    // A rewarded request always pays, also in a scene started without the ad object.
    if (AdManager::instance)
        AdManager::instance->ShowGoogleRewardAd(grant);
    else
        grant();
}

void GameUIController::ShowTripEndError(bool shown) {
    if (!tripEndErrorText) return;
    tripEndErrorText->text = shown ? "Network Error" : "";
    tripEndErrorText->gameObject()->SetActive(shown);
}

void GameUIController::ShowSeasonalEventPopup(bool isComplete) {
    if (popupParent) popupParent->SetActive(true);
    if (isComplete && seasonalEventCompletePopup) seasonalEventCompletePopup->SetActive(true);
    if (!isComplete && seasonalEventFailedPopup) seasonalEventFailedPopup->SetActive(true);
}

void GameUIController::Btn_MuteUnmute() {
    if (GlobalData::GAME_MODE_TYPE != GameMode::Multiplayer || !targetImgMuteUnmute) return;
    targetImgMuteUnmute->sprite = targetImgMuteUnmute->sprite == muteSprite ? unmuteSprite : muteSprite;
}

void GameUIController::Btn_ChatUI() {
    if (GlobalData::GAME_MODE_TYPE != GameMode::Multiplayer || !chatUI) return;
    chatUI->SetActive(!chatUI->activeSelf());
}

}  // namespace game
