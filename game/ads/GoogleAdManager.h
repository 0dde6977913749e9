#pragma once
// The ad network wrapper: keeps a general, a skin and a fuel rewarded ad and an interstitial
// loaded, each slot with an in-flight flag, a retry counter and a back-off on real time. A
// rewarded request always pays: with no ad ready the grant runs at once and a house video plays.
#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/media/VideoClip.h"
#include "game/ads/AdType.h"
#include "packages/ads/AdNetwork.h"

namespace game {

class GoogleAdManager : public engine::MonoBehaviour {
public:
    using Action = std::function<void()>;

    // Settings, as the scene sets them.
    std::shared_ptr<engine::VideoClip> clip;
    std::string iosInterstitialD;
    std::string androidInterstitialID;
    int maxInterstitialRetries = 3;
    float interstitialRetriesBreakTime = 300;
    std::string androidRewardID;
    std::string androidSkinRewardID;
    std::string androidFuelRewardID;
    std::string iosRewardID;
    std::string iosSkinRewardID;
    std::string iosFuelRewardID;
    int maxRewardRetires = 3;
    float rewardReqDelayTime = 60;

    // State.
    int interstitialRetries = 0;
    int rewardRetries = 0;
    int skinRewardRetries = 0;
    int fuelRewardRetries = 0;
    std::string googleRewardAdId;
    std::string googleSkinRewardAdId;
    std::string googleFuelRewardAdId;
    std::string googleInterstitialAdId;
    std::shared_ptr<ads::RewardedAd> rewardedAd;
    std::shared_ptr<ads::RewardedAd> skinRewardedAd;
    std::shared_ptr<ads::RewardedAd> fuelRewardedAd;
    std::shared_ptr<ads::InterstitialAd> interstitialAd;
    Action onRewardGrantedAction, onSkinRewardGrantedAction, onFuelRewardGrantedAction;
    Action onRewardAdFailedAction, onSkinRewardAdFailedAction, onFuelRewardAdFailedAction;
    bool processingRewardAd = false;
    bool processingSkinRewardAd = false;
    bool processingFuelRewardAd = false;
    bool processingInterstitialAd = false;

    void Start() override;

    void ShowRewardAd(Action rewardGrantAction, Action rewardFailedAction, Action extraRewardAction);
    void ShowSkinRewardAd(Action rewardGrantAction, Action rewardFailedAction, Action extraRewardAction);
    void ShowFuelRewardAd(Action rewardGrantAction, Action rewardFailedAction, Action extraRewardAction);
    void ShowInterstitialAd();
    bool CheckIfGoogleRewardAdIsReady();
    bool CheckIfSpecificGoogleRewardAdIsReady(AdType adType);

    void LoadRewardedAd();
    void LoadRewardedAdForSpecificType(AdType adType);
    void CreateAndLoadInterstitialAd();

    engine::Routine LoadRewardAdAfterOneMinute(AdType adType);
    engine::Routine LoadInterstitialAdAfterSpecificTime();

    // A slot's back-off is running: it starts no loads until it ends.
    bool IsBackingOff(AdType adType) const { return backOff_[Index(adType)]; }
    // A network ad is on screen. Requests wait for none: one made meanwhile is refused, so the
    // shown ad keeps its slot until it closes and pays.
    bool AdOnScreen() const { return onScreen_ >= 0; }
    // A rewarded request made while its slot's ad is still loading waits for that load rather
    // than paying at once: the player gets the ad asked for. One waits per slot; another
    // request for the slot meanwhile is refused. A load that fails, or takes longer than this,
    // pays the waiting request the way a request with no ad does.
    static constexpr float kLoadWaitSeconds = 10.f;
    bool IsWaitingForLoad(AdType adType) const { return waiting_[Index(adType)].open; }

private:
    struct RewardSlot {
        std::shared_ptr<ads::RewardedAd>* ad;
        bool* processing;
        int* retries;
        std::string* unitId;
        Action* grant;
        Action* failed;
        AdType type;
    };
    // The request an ad on screen answers: it pays once, either when earned or, when the ad
    // fails to show, through the no-ad path.
    struct PendingReward {
        Action grant, failed, extra;
        bool open = false;
    };

    static int Index(AdType t) { return static_cast<int>(t); }
    RewardSlot Slot(AdType adType);
    void LoadRewardSlot(AdType adType);
    void ShowRewardSlot(AdType adType, Action grant, Action failed, Action extra);
    void PayWithoutAd(AdType adType, const Action& grant, const Action& failed, const Action& extra);
    void OnRewardClosed(AdType adType);
    void OnRewardFailedToShow(AdType adType);
    void SendAdFailed(AdType adType) const;

    // A request meets an ad on screen: refused, logged.
    bool RefusedWhileShowing(const char* request) const;
    void LeaveScreen(AdType adType);
    // The request waiting for the slot's load, taken out and served: shown, or paid without an ad.
    void ServeWaiting(AdType adType);
    engine::Routine StopWaiting(AdType adType, int serial);

    int onScreen_ = -1;  // the slot whose ad is on screen
    bool backOff_[4] = {false, false, false, false};
    PendingReward pending_[3];
    PendingReward waiting_[3];
    int waitSerial_[3] = {0, 0, 0};
};

}  // namespace game
