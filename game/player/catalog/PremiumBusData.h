#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/media/Sprite.h"
#include "game/player/catalog/BusData.h"

namespace game {

// The premium packs, bought with the cross-game balance.
struct PremiumBusData {
    struct PremiumBusPack {
        bool showInStore = false;
        std::string packId;
        std::shared_ptr<engine::Sprite> packBanner;
        int packPrice = 0;  // in ZarvoCoin
        std::string busDetails;
        Bus packBus;
    };
    std::vector<PremiumBusPack> buses;
};

}  // namespace game
