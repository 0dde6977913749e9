#include "game/menu/TierBus.h"

#include <algorithm>

#include "game/player/BackendController.h"
#include "game/player/DataManager.h"
#include "game/player/Global.h"

namespace game {

void TierBus::ClaimBtn() {
    const auto& owned = Global::ownedPremiumBuses;
    if (std::any_of(owned.begin(), owned.end(), [this](const OwnBus& b) { return b.busId == busID; })) return;
    if (!BackendController::instance) return;
    OwnBus bus{busID, skinID, BackendController::GetPushID()};
    BackendController::instance->StoreBus(Uid(), bus, true).OnSuccess([bus] {
        Global::AddPremiumBus(bus);
        if (DataManager::self) DataManager::self->SaveBus();
    });
}

}  // namespace game
