#pragma once
// The one door for ads: every screen asks here for a rewarded or an interstitial ad. Applies the
// test switch and the seasonal-event count, then hands the request to the ad network wrapper.
#include <functional>

#include "engine/Engine.h"
#include "game/ads/GoogleAdManager.h"

namespace game {

class AdManager : public engine::MonoBehaviour {
public:
    using Action = std::function<void()>;

    static inline engine::Ref<AdManager> instance;
    engine::Ref<GoogleAdManager> googleAdManager;

    void Awake() override;
    void Start() override;

    // Coins, tolls, emergency fuel, traffic reset, repairs, double reward, photo mode, tickets.
    // Counts one watched ad for the current seasonal event.
    void ShowGoogleRewardAd(Action rewardGrantAction = {}, Action rewardFailedAction = {},
                            Action extraRewardAction = {});
    // A gallery skin; never counts for the seasonal event.
    void ShowSkinGoogleRewardAd(Action rewardGrantAction = {}, Action rewardFailedAction = {},
                                Action extraRewardAction = {});
    // Refuelling at a fuel pump; counts like the general ad.
    void ShowFuelGoogleRewardAd(Action rewardGrantAction = {}, Action rewardFailedAction = {},
                                Action extraRewardAction = {});
    // Whether a season-pass holder is spared it is the caller's test.
    void ShowGoogleInterstitialAd();

private:
    GoogleAdManager* Wrapper();
    // Settles a rewarded request without the network: the test switch, or no wrapper to ask
    // (a rewarded request always pays). False when the wrapper should take it.
    bool PaidWithoutNetwork(const Action& grant, const Action& extra);
    static Action SeasonalCounter();
};

}  // namespace game
