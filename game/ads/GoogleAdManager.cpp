#include "game/ads/GoogleAdManager.h"

#include "game/ads/FullScreenAdHold.h"
#include "game/ads/house/Root.h"
#include "game/player/BackendController.h"

namespace game {

using namespace engine;
using houseads::Root;

void GoogleAdManager::Start() {
    const bool iPhone = Application::platform == RuntimePlatform::IPhonePlayer;
    googleRewardAdId = iPhone ? iosRewardID : androidRewardID;
    googleSkinRewardAdId = iPhone ? iosSkinRewardID : androidSkinRewardID;
    googleFuelRewardAdId = iPhone ? iosFuelRewardID : androidFuelRewardID;
    googleInterstitialAdId = iPhone ? iosInterstitialD : androidInterstitialID;

    ads::AdNetwork::SetIOSAppPauseOnBackground(true);
    ads::AdNetwork::SetRaiseAdEventsOnMainThread(true);
    Ref<GoogleAdManager> self(this);
    ads::AdNetwork::Initialize([self](const ads::InitializationStatus&) {
        if (!self) return;
        self->LoadRewardedAd();
        self->LoadRewardedAdForSpecificType(AdType::SkinReward);
        self->LoadRewardedAdForSpecificType(AdType::FuelReward);
        self->CreateAndLoadInterstitialAd();
    });
    Root::Self()->SetClip(clip);
    Root::Self()->Initialize();
}

GoogleAdManager::RewardSlot GoogleAdManager::Slot(AdType adType) {
    switch (adType) {
        case AdType::SkinReward:
            return {&skinRewardedAd, &processingSkinRewardAd, &skinRewardRetries, &googleSkinRewardAdId,
                    &onSkinRewardGrantedAction, &onSkinRewardAdFailedAction, adType};
        case AdType::FuelReward:
            return {&fuelRewardedAd, &processingFuelRewardAd, &fuelRewardRetries, &googleFuelRewardAdId,
                    &onFuelRewardGrantedAction, &onFuelRewardAdFailedAction, adType};
        default:
            return {&rewardedAd, &processingRewardAd, &rewardRetries, &googleRewardAdId, &onRewardGrantedAction,
                    &onRewardAdFailedAction, AdType::Reward};
    }
}

void GoogleAdManager::SendAdFailed(AdType adType) const {
    try {
        if (BackendController::instance && BackendController::instance->Analytics)
            BackendController::instance->Analytics->SendEvent("ad_failed", adType);
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("ad_failed event not sent: ") + e.what());
    }
}

// ---- loaders ----

void GoogleAdManager::LoadRewardedAd() { LoadRewardSlot(AdType::Reward); }

void GoogleAdManager::LoadRewardedAdForSpecificType(AdType adType) {
    if (adType == AdType::SkinReward || adType == AdType::FuelReward) LoadRewardSlot(adType);
}

void GoogleAdManager::LoadRewardSlot(AdType adType) {
    RewardSlot s = Slot(adType);
    const int i = Index(s.type);
    if (backOff_[i] || *s.processing || onScreen_ == i) return;
    if (*s.retries < maxRewardRetires) {
        if (*s.ad && (*s.ad)->CanShowAd()) return;
    } else {
        StartCoroutine(LoadRewardAdAfterOneMinute(s.type));
        return;
    }
    *s.processing = true;
    ++*s.retries;
    if (*s.ad) {
        (*s.ad)->Destroy();
        s.ad->reset();
    }
    Ref<GoogleAdManager> self(this);
    const AdType type = s.type;
    ads::RewardedAd::Load(*s.unitId, ads::AdRequest{},
                          [self, type](std::shared_ptr<ads::RewardedAd> ad, std::optional<ads::AdError> error) {
                              if (!self) return;
                              RewardSlot slot = self->Slot(type);
                              if (ad && !error) {
                                  *slot.ad = ad;
                                  *slot.processing = false;
                                  ad->closed += [self, type] {
                                      if (self) self->OnRewardClosed(type);
                                  };
                                  ad->failedToShow += [self, type](const ads::AdError&) {
                                      if (self) self->OnRewardFailedToShow(type);
                                  };
                                  self->ServeWaiting(type);
                                  return;
                              }
                              self->SendAdFailed(type);
                              *slot.processing = false;
                              self->LoadRewardSlot(type);
                              // No further load on its way (the back-off): the request waits no more.
                              if (!*slot.processing) self->ServeWaiting(type);
                          });
}

Routine GoogleAdManager::LoadRewardAdAfterOneMinute(AdType adType) {
    RewardSlot s = Slot(adType);
    const int i = Index(s.type);
    if (backOff_[i]) co_return;
    backOff_[i] = true;
    *s.processing = false;
    *s.retries = 0;
    co_await WaitForSecondsRealtime(rewardReqDelayTime);
    *s.processing = false;
    *s.retries = 0;
    backOff_[i] = false;
    LoadRewardSlot(s.type);
}

void GoogleAdManager::CreateAndLoadInterstitialAd() {
    const int i = Index(AdType::Interstitial);
    if (backOff_[i] || processingInterstitialAd || onScreen_ == i) return;
    if (interstitialRetries >= maxInterstitialRetries) {
        StartCoroutine(LoadInterstitialAdAfterSpecificTime());
        return;
    }
    processingInterstitialAd = true;
    ++interstitialRetries;
    if (interstitialAd) {
        interstitialAd->Destroy();
        interstitialAd.reset();
    }
    Ref<GoogleAdManager> self(this);
    ads::InterstitialAd::Load(
        googleInterstitialAdId, ads::AdRequest{},
        [self](std::shared_ptr<ads::InterstitialAd> ad, std::optional<ads::AdError> error) {
            if (!self) return;
            self->processingInterstitialAd = false;
            if (!ad || error) {
                self->SendAdFailed(AdType::Interstitial);
                return;  // the next interstitial request loads again
            }
            self->interstitialAd = ad;
            ad->closed += [self] {
                if (!self) return;
                self->LeaveScreen(AdType::Interstitial);
                FullScreenAdHold::Release();
                self->interstitialRetries = 0;
                self->CreateAndLoadInterstitialAd();
            };
            ad->failedToShow += [self](const ads::AdError&) {
                if (!self) return;
                self->LeaveScreen(AdType::Interstitial);
                FullScreenAdHold::Release();
                self->SendAdFailed(AdType::Interstitial);
                self->CreateAndLoadInterstitialAd();
            };
        });
}

Routine GoogleAdManager::LoadInterstitialAdAfterSpecificTime() {
    const int i = Index(AdType::Interstitial);
    if (backOff_[i]) co_return;
    backOff_[i] = true;
    processingInterstitialAd = false;
    interstitialRetries = 0;
    co_await WaitForSecondsRealtime(interstitialRetriesBreakTime);
    processingInterstitialAd = false;
    interstitialRetries = 0;
    backOff_[i] = false;
    CreateAndLoadInterstitialAd();
}

// ---- readiness ----

bool GoogleAdManager::CheckIfGoogleRewardAdIsReady() {
    if (rewardedAd && rewardedAd->CanShowAd()) return true;
    LoadRewardedAd();
    return false;
}

bool GoogleAdManager::CheckIfSpecificGoogleRewardAdIsReady(AdType adType) {
    if (adType != AdType::SkinReward && adType != AdType::FuelReward) return CheckIfGoogleRewardAdIsReady();
    RewardSlot s = Slot(adType);
    if (*s.ad && (*s.ad)->CanShowAd()) return true;
    LoadRewardSlot(adType);
    return false;
}

// ---- showing ----

void GoogleAdManager::ShowRewardAd(Action grant, Action failed, Action extra) {
    ShowRewardSlot(AdType::Reward, std::move(grant), std::move(failed), std::move(extra));
}
void GoogleAdManager::ShowSkinRewardAd(Action grant, Action failed, Action extra) {
    ShowRewardSlot(AdType::SkinReward, std::move(grant), std::move(failed), std::move(extra));
}
void GoogleAdManager::ShowFuelRewardAd(Action grant, Action failed, Action extra) {
    ShowRewardSlot(AdType::FuelReward, std::move(grant), std::move(failed), std::move(extra));
}

bool GoogleAdManager::RefusedWhileShowing(const char* request) const {
    if (onScreen_ < 0) return false;
    Debug::LogWarning(std::string("ad request refused: an ad is on screen (") + request + ")");
    return true;
}

void GoogleAdManager::LeaveScreen(AdType adType) {
    if (onScreen_ == Index(adType)) onScreen_ = -1;
}

void GoogleAdManager::ShowRewardSlot(AdType adType, Action grant, Action failed, Action extra) {
    if (RefusedWhileShowing(ToString(adType))) return;
    RewardSlot s = Slot(adType);
    const int slot = Index(s.type);
    if (waiting_[slot].open) {
        Debug::LogWarning(std::string("ad request refused: another waits for its ad (") + ToString(s.type) + ")");
        return;
    }
    *s.grant = grant;
    *s.failed = failed;
    if (*s.ad && (*s.ad)->CanShowAd()) {
        if (s.type == AdType::Reward) Debug::Log("entered");
        const int i = Index(s.type);
        pending_[i] = {std::move(grant), std::move(failed), std::move(extra), true};
        onScreen_ = i;
        FullScreenAdHold::Hold();
        Ref<GoogleAdManager> self(this);
        (*s.ad)->Show([self, i](const ads::Reward&) {
            if (!self || !self->pending_[i].open) return;
            PendingReward request = std::move(self->pending_[i]);
            self->pending_[i] = {};
            if (request.grant) request.grant();
            if (request.extra) request.extra();
        });
        return;
    }
    if (*s.processing && !backOff_[slot]) {
        waiting_[slot] = {std::move(grant), std::move(failed), std::move(extra), true};
        StartCoroutine(StopWaiting(s.type, ++waitSerial_[slot]));
        return;
    }
    PayWithoutAd(s.type, grant, failed, extra);
}

void GoogleAdManager::ServeWaiting(AdType adType) {
    const int i = Index(adType);
    // Another ad on screen: the request keeps waiting, and its time limit pays it at the latest.
    if (!waiting_[i].open || onScreen_ >= 0) return;
    PendingReward request = std::move(waiting_[i]);
    waiting_[i] = {};
    ShowRewardSlot(adType, std::move(request.grant), std::move(request.failed), std::move(request.extra));
}

Routine GoogleAdManager::StopWaiting(AdType adType, int serial) {
    co_await WaitForSecondsRealtime(kLoadWaitSeconds);
    const int i = Index(adType);
    if (waitSerial_[i] != serial || !waiting_[i].open) co_return;
    PendingReward request = std::move(waiting_[i]);
    waiting_[i] = {};
    Debug::LogWarning(std::string("no ad loaded in time (") + ToString(adType) + "): paid without one");
    PayWithoutAd(adType, request.grant, request.failed, request.extra);
}

void GoogleAdManager::PayWithoutAd(AdType adType, const Action& grant, const Action& failed, const Action& extra) {
    if (grant) grant();
    if (extra) extra();
    Root* root = Root::Self();
    // A refusal means the overlay is not ready; the next request reloads the slot.
    if (!root->ShowRewardedAd()) return;
    root->LoadRewardedAd();
    if (failed) failed();
    LoadRewardSlot(adType);
}

void GoogleAdManager::OnRewardClosed(AdType adType) {
    LeaveScreen(adType);
    FullScreenAdHold::Release();
    pending_[Index(adType)] = {};  // closed before the reward: nothing is paid
    *Slot(adType).retries = 0;
    LoadRewardSlot(adType);
}

// A ready ad that fails to show still pays, once, the way a request with no ad does.
void GoogleAdManager::OnRewardFailedToShow(AdType adType) {
    LeaveScreen(adType);
    FullScreenAdHold::Release();
    const int i = Index(adType);
    PendingReward request = std::move(pending_[i]);
    pending_[i] = {};
    Action failedAction = request.open ? request.failed : (adType == AdType::Reward ? onRewardAdFailedAction : Action{});
    if (request.open) {
        if (request.grant) request.grant();
        if (request.extra) request.extra();
        Root* root = Root::Self();
        if (root->ShowRewardedAd()) root->LoadRewardedAd();
    }
    if (failedAction) failedAction();
    SendAdFailed(adType);
    LoadRewardSlot(adType);
}

void GoogleAdManager::ShowInterstitialAd() {
    if (RefusedWhileShowing("Interstitial")) return;
    if (interstitialAd && interstitialAd->CanShowAd()) {
        onScreen_ = Index(AdType::Interstitial);
        FullScreenAdHold::Hold();
        interstitialAd->Show();
        return;
    }
    Root* root = Root::Self();
    if (!root->ShowInterstitialAd()) return;
    root->LoadInterstitialAd();
    CreateAndLoadInterstitialAd();
}

}  // namespace game
