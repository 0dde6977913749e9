#pragma once
// A new player's starting grant, claimed by the driving-licence card once the chosen name is free.
#include <string>

#include "engine/Engine.h"

namespace game {

class DefaultData : public engine::MonoBehaviour {
public:
    int startingCoins = 0;
    std::string defaultBusId, defaultSkinId;
    std::string defaultTerminal, defaultRoute;
    std::string defaultSteering, defaultWheel, defaultHorn, defaultHeadlight, defaultWindshield, defaultBumper,
        defaultCharm;

    void ClaimDefaultItems();
};

}  // namespace game
