#pragma once
// An instant unlock: its claim pays its coin amount.
#include <string>

#include "game/menu/Tier.h"

namespace game {

class TierInstantUnlock : public Tier {
public:
    std::string terminalId;  // not used
    float coinAmount = 0.f;

    void ClaimBtn() override { Coin(); }
    void Coin();
};

}  // namespace game
