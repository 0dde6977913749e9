#pragma once
// A premium bus with its skin, unless the player already owns that premium bus.
#include <string>

#include "game/menu/Tier.h"

namespace game {

class TierBus : public Tier {
public:
    std::string busID;
    std::string skinID;

    void ClaimBtn() override;
};

}  // namespace game
