#pragma once
// Coins, or multiplayer tickets.
#include "game/menu/Tier.h"

namespace game {

class TierCoin : public Tier {
public:
    int coinAmount = 0;
    bool isTicket = false;

    void ClaimBtn() override;
};

}  // namespace game
