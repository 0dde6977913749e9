#include "game/menu/TierTerminal.h"

#include <algorithm>

#include "game/player/BackendController.h"
#include "game/player/Global.h"

namespace game {

void TierTerminal::ClaimBtn() {
    const auto& owned = Global::ownedTerminals;
    if (std::find(owned.begin(), owned.end(), terminalId) != owned.end()) return;
    if (!BackendController::instance) return;
    TerminalRouteObject record{terminalId, BackendController::GetPushID()};
    BackendController::instance->StoreTerminal(Uid(), record).OnSuccess([record] { Global::AddTerminal(record); });
}

}  // namespace game
