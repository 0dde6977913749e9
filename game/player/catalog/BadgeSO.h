#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/media/Sprite.h"

namespace game {

// Season badges: one per season id, in a normal and a pass-holder look.
struct BadgeSO {
    struct Badge {
        std::string id;
        std::shared_ptr<engine::Sprite> spriteNormal;
        std::shared_ptr<engine::Sprite> spritePremium;
    };
    std::vector<Badge> badges;
};

}  // namespace game
