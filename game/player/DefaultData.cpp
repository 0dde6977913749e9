/*
 * Gives a player the starting coins, bus, terminal and route in Global, and stores the coins, the
 * bus and seven props at the backend when its controller exists. The default bus is also written
 * to the "bs" preference.
 */
#include "game/player/DefaultData.h"

#include "game/player/BackendController.h"
#include "game/player/DataManager.h"
#include "game/player/Global.h"

namespace game {

void DefaultData::ClaimDefaultItems() {
    Global::coins = static_cast<float>(startingCoins);
    OwnBus bus{defaultBusId, defaultSkinId, BackendController::GetPushID()};
    TerminalRouteObject terminal{defaultTerminal, BackendController::GetPushID()};
    TerminalRouteObject route{defaultRoute, BackendController::GetPushID()};
    const std::string uid = Global::zarvoUser ? Global::zarvoUser->UID : std::string();
    auto* backend = BackendController::instance.get();
    if (backend) {
        backend->StoreBus(uid, bus, false);
        backend->StoreCoins(uid, static_cast<float>(startingCoins));
        // These props go to the backend alone and are not added to Global here; DataManager's
        // FetchData later reads back steering, horn, charm and bumper.
        const std::pair<const char*, const std::string*> props[] = {
            {"steering", &defaultSteering}, {"wheel", &defaultWheel},         {"horn", &defaultHorn},
            {"headlight", &defaultHeadlight}, {"windshield", &defaultWindshield}, {"bumper", &defaultBumper},
            {"charm", &defaultCharm}};
        for (const auto& [category, id] : props)
            backend->StoreProps(uid, category, Props{*id, BackendController::GetPushID()});
    }
    Global::AddBus(bus);
    // Must follow AddBus, because SaveBus copies the lists held in Global.
    if (DataManager::self) DataManager::self->SaveBus();
    Global::AddTerminal(terminal);
    Global::AddTerminal(route);
    engine::PlayerPrefs::SetString("bs", defaultBusId);
}

}  // namespace game
