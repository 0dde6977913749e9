#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Json.h"

namespace game {

// One racer's bus look as it travels between the clients of a room.
struct SkinDataTransfer {
    std::string userName;  // the actor number in decimal
    std::vector<std::uint8_t> skinTex;   // JPEG
    std::vector<std::uint8_t> glassTex;  // JPEG
    float dirtValue = 0;
};
CITYBUS_JSON_FIELDS(SkinDataTransfer, userName, skinTex, glassTex, dirtValue)

}  // namespace game
