#pragma once
#include <string>
#include <vector>

#include "engine/core/Json.h"

namespace game {

// The cross-game account record at user/<uid> of the account database.
struct ZarvoUser {
    std::string Name;
    std::string Email;
    std::string UID;
    float ZarvoCoin = 0;
    std::vector<std::string> Games;
};
CITYBUS_JSON_FIELDS(ZarvoUser, Name, Email, UID, ZarvoCoin, Games)

}  // namespace game
