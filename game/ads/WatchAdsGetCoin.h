#pragma once
// The coin button: a general rewarded ad that pays a set number of coins.
#include "engine/Engine.h"

namespace game {

class WatchAdsGetCoin : public engine::MonoBehaviour {
public:
    // Bound to a button with the amount as its argument.
    void WatchAds(int amountToGive);
};

}  // namespace game
