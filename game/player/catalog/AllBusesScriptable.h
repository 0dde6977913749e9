#pragma once
#include <memory>

#include "game/player/catalog/BusData.h"
#include "game/player/catalog/PremiumBusData.h"

namespace game {

struct AllBusesScriptable {
    std::shared_ptr<BusData> normalBusSO;
    std::shared_ptr<PremiumBusData> premiumBusSO;
};

}  // namespace game
