#include "game/ads/CustomAds.h"

#include "game/player/Global.h"

namespace game {

void CustomAds::Start() { gameObject()->SetActive(Global::customAdsEnabled); }

}  // namespace game
