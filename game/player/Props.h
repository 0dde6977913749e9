#pragma once
#include <string>

#include "engine/core/Json.h"

namespace game {

// An owned garage accessory.
struct Props {
    std::string itemId;
    std::string pushID;
};
CITYBUS_JSON_FIELDS(Props, itemId, pushID)

}  // namespace game
