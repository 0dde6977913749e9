#pragma once
#include <string>

#include "engine/core/Json.h"

namespace game {

// An owned terminal or an unlocked route: both are kept by id.
struct TerminalRouteObject {
    std::string id;
    std::string pushID;
};
CITYBUS_JSON_FIELDS(TerminalRouteObject, id, pushID)

}  // namespace game
