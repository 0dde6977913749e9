#include "game/ads/AdManager.h"

#include "game/menu/SeasonalEventsManager.h"
#include "game/player/GlobalData.h"
#include "game/shared/MainThreadDispatcher.h"

namespace game {

using namespace engine;

void AdManager::Awake() {
    if (instance && instance.get() != this) {
        Object::Destroy(gameObject());
        return;
    }
    instance = this;
    Object::DontDestroyOnLoad(gameObject());
    MainThreadDispatcher::Init();
}

void AdManager::Start() { googleAdManager = GetComponent<GoogleAdManager>(); }

GoogleAdManager* AdManager::Wrapper() {
    if (!googleAdManager) googleAdManager = GetComponent<GoogleAdManager>();
    return googleAdManager.get();
}

// Looked up when the ad pays, so an events manager made meanwhile still counts it; with none in
// the run the count is skipped.
AdManager::Action AdManager::SeasonalCounter() {
    return [] {
        if (SeasonalEventsManager::self) SeasonalEventsManager::self->IncreaseWatchAdsCount();
    };
}

bool AdManager::PaidWithoutNetwork(const Action& grant, const Action& extra) {
    if (!GlobalData::isTesting && Wrapper()) return false;
    if (grant) grant();
    if (extra) extra();
    if (GlobalData::isTesting) Debug::Log("ads skipped. in test mode");
    return true;
}

void AdManager::ShowGoogleRewardAd(Action rewardGrantAction, Action rewardFailedAction, Action) {
    Action extra = SeasonalCounter();
    if (PaidWithoutNetwork(rewardGrantAction, extra)) return;
    googleAdManager->ShowRewardAd(std::move(rewardGrantAction), std::move(rewardFailedAction), std::move(extra));
}

void AdManager::ShowSkinGoogleRewardAd(Action rewardGrantAction, Action rewardFailedAction, Action extraRewardAction) {
    if (PaidWithoutNetwork(rewardGrantAction, extraRewardAction)) return;
    GoogleAdManager* wrapper = googleAdManager.get();
    if (wrapper->CheckIfSpecificGoogleRewardAdIsReady(AdType::SkinReward))
        wrapper->ShowSkinRewardAd(std::move(rewardGrantAction), std::move(rewardFailedAction),
                                  std::move(extraRewardAction));
    else
        wrapper->ShowRewardAd(std::move(rewardGrantAction), std::move(rewardFailedAction),
                              std::move(extraRewardAction));
}

void AdManager::ShowFuelGoogleRewardAd(Action rewardGrantAction, Action rewardFailedAction, Action) {
    Action extra = SeasonalCounter();
    if (PaidWithoutNetwork(rewardGrantAction, extra)) return;
    GoogleAdManager* wrapper = googleAdManager.get();
    if (wrapper->CheckIfSpecificGoogleRewardAdIsReady(AdType::FuelReward))
        wrapper->ShowFuelRewardAd(std::move(rewardGrantAction), std::move(rewardFailedAction), std::move(extra));
    else
        wrapper->ShowRewardAd(std::move(rewardGrantAction), std::move(rewardFailedAction), std::move(extra));
}

void AdManager::ShowGoogleInterstitialAd() {
    if (GlobalData::isTesting) return;
    if (GoogleAdManager* wrapper = Wrapper()) wrapper->ShowInterstitialAd();
}

}  // namespace game
