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
        if (!BackendController::instance) return;
        // Added to the stored balance when the ad pays, not to the one held when it was asked for.
        BackendController::instance
            ->ChangeCoins(Global::zarvoUser ? Global::zarvoUser->UID : std::string(), static_cast<float>(amountToGive))
            .OnSuccess([] {
                engine::Debug::Log("User got some coins");
                if (ControllerGarage::self && ControllerGarage::self->coinText)
                    ControllerGarage::self->coinText->text = CurrencyController::CacualateToShort(Global::coins);
            });
    });
}

}  // namespace game
