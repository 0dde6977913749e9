#pragma once
#include <string>

#include "engine/core/Json.h"

namespace game {

struct GameVersion {
    std::string androidVersion;
    std::string buildVersion;  // an older Android version still let through
    std::string iosVersion;
    std::string maintainingMessage;  // empty: the default maintenance text
    bool maintaining = false;
    int customAds = 0;  // 0 shows the house-ad objects, anything else hides them
};
CITYBUS_JSON_FIELDS(GameVersion, androidVersion, buildVersion, iosVersion, maintainingMessage, maintaining, customAds)

}  // namespace game
