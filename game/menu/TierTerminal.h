#pragma once
// A terminal, owned as a bought route is.
#include <string>

#include "game/menu/Tier.h"

namespace game {

class TierTerminal : public Tier {
public:
    std::string terminalId;

    void ClaimBtn() override;
};

}  // namespace game
