#pragma once
// The house-ad controller: plays a house video when the ad network has none and asks the cache
// for the next download. Made on first use, kept across scene loads.
#include <memory>

#include "engine/Engine.h"
#include "engine/media/VideoClip.h"
#include "game/ads/house/Backend.h"
#include "game/ads/house/View.h"

namespace game::houseads {

class Root : public engine::MonoBehaviour {
public:
    static inline engine::Ref<Root> self;
    static Root* Self();

    engine::Ref<Backend> backend;
    engine::Ref<View> view;
    std::shared_ptr<engine::VideoClip> clip;
    bool isBackendInit = false;
    bool isViewInit = false;

    void Awake() override;

    void SetClip(const std::shared_ptr<engine::VideoClip>& videoClip);
    void Initialize();
    // False when the overlay refused to play (not ready); true otherwise, also when there was
    // nothing to play.
    bool ShowRewardedAd();
    bool ShowInterstitialAd();
    void LoadRewardedAd();
    void LoadInterstitialAd();
    void LoadBannerAd() {}
    void ShowBannerAd() {}

private:
    bool initializeCalled_ = false;
};

}  // namespace game::houseads
