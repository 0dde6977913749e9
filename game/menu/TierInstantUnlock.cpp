#include "game/menu/TierInstantUnlock.h"

#include "game/menu/MenuController.h"
#include "game/player/BackendController.h"
#include "game/player/Global.h"

namespace game {

void TierInstantUnlock::Coin() {
    if (!BackendController::instance) return;
    // Paid onto the stored balance, not the device's copy.
    BackendController::instance->ChangeCoins(Uid(), coinAmount).OnSuccess([] {
        if (MenuController::instance && MenuController::instance->menuUIController)
            MenuController::instance->menuUIController->SetCoins(Global::coins);
    });
}

}  // namespace game
