#pragma once
// One season-pass tier's reward. The cell shows the message's second word as its caption; the
// claim grants the reward.
#include <string>

#include "engine/Engine.h"

namespace game {

class Tier : public engine::MonoBehaviour {
public:
    std::string claimMessage;

    virtual void ClaimBtn() {}

    // The second word of the message, counted by single blanks; empty when there is none.
    static std::string SecondWord(const std::string& message);

protected:
    static std::string Uid();
};

}  // namespace game
