#include "game/ads/WatchAdsGetCoin.h"

#include "game/ads/AdManager.h"
#include "game/menu/ControllerGarage.h"
#include "game/player/BackendController.h"
#include "game/player/Global.h"
#include "game/shared/CurrencyController.h"

namespace game {

void WatchAdsGetCoin::WatchAds(int amountToGive) {
    if (!AdManager::instance) {
        engine::Debug::LogError("No ad manager in this run");
        return;
    }
    AdManager::instance->ShowGoogleRewardAd([amountToGive] {
        // The balance when the ad pays, not when it was asked for.
        const float total = Global::coins + static_cast<float>(amountToGive);
        if (BackendController::instance)
            BackendController::instance->StoreCoins(Global::zarvoUser ? Global::zarvoUser->UID : std::string(), total);
        engine::Debug::Log("User got some coins");
        if (ControllerGarage::self && ControllerGarage::self->coinText)
            ControllerGarage::self->coinText->text = CurrencyController::CacualateToShort(total);
    });
}

}  // namespace game
