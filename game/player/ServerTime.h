#pragma once
#include <string>

#include "engine/core/Json.h"

namespace game {

// The time-by-IP service's answer; callers parse `date` themselves.
struct ServerTime {
    std::string date;

    // Throws on text that is not a JSON object.
    static ServerTime CreateFromJSON(const std::string& text) {
        return engine::JsonUtility::FromJson<ServerTime>(text);
    }
};
CITYBUS_JSON_FIELDS(ServerTime, date)

}  // namespace game
