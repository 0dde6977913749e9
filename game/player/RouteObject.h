#pragma once
#include <string>
#include <vector>

#include "engine/core/Json.h"

namespace game {

// Routes owned under one terminal; in memory only.
struct RouteObject {
    std::string terminalId;
    std::vector<std::string> routes;
};
CITYBUS_JSON_FIELDS(RouteObject, terminalId, routes)

}  // namespace game
