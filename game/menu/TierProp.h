#pragma once
// A garage accessory of one category.
#include <string>
#include <vector>

#include "game/menu/ControllerGarage.h"
#include "game/menu/Tier.h"
#include "game/player/Props.h"

namespace game {

class TierProp : public Tier {
public:
    ControllerGarage::ItemType type = ControllerGarage::ItemType::Paint;
    std::string id;
    // The owned list of the category, taken at the claim.
    std::vector<Props>* propsList = nullptr;

    void ClaimBtn() override;
};

}  // namespace game
