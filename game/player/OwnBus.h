#pragma once
#include <string>

#include "engine/core/Json.h"

namespace game {

struct OwnBus {
    std::string busId;
    std::string selectedSkin;
    std::string pushID;  // the chronological key it is stored under
};
CITYBUS_JSON_FIELDS(OwnBus, busId, selectedSkin, pushID)

}  // namespace game
