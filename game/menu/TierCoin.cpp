#include "game/menu/TierCoin.h"

#include "game/menu/MenuController.h"
#include "game/player/BackendController.h"
#include "game/player/Global.h"

namespace game {

void TierCoin::ClaimBtn() {
    if (!BackendController::instance) return;
    if (isTicket) {
        BackendController::instance->StoreMultiplayerTicket(Uid(), Global::multiplayerTicket + coinAmount);
        return;
    }
    // Paid onto the stored balance, not the device's copy.
    BackendController::instance->ChangeCoins(Uid(), static_cast<float>(coinAmount)).OnSuccess([] {
        if (MenuController::instance && MenuController::instance->menuUIController)
            MenuController::instance->menuUIController->SetCoins(Global::coins);
    });
}

}  // namespace game
