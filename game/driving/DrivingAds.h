#pragma once
// The two ad requests of a drive: the interstitial after the spawn and the rewarded double-coin
// ad. They go to the ad facade once it is part of the game; until then an interstitial is
// skipped and a rewarded request grants at once, as the facade does when no ad is ready.
#include <functional>

namespace game {

struct DrivingAds {
    static inline std::function<void()> showInterstitial = [] {};
    static inline std::function<void(std::function<void()> grant)> showRewarded = [](std::function<void()> grant) {
        if (grant) grant();
    };
};

}  // namespace game
