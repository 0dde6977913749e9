#pragma once
// Replies of the web lookups. Fields the reply lacks stay empty, extra ones are ignored.
#include <string>

#include "engine/core/Json.h"

namespace game {

struct IpData {
    std::string country_name;
    std::string country_code;
    std::string city;
    std::string region;
    std::string continent_code;

    // Throws on text that is not a JSON object.
    static IpData CreateFromJSON(const std::string& text) { return engine::JsonUtility::FromJson<IpData>(text); }
};
CITYBUS_JSON_FIELDS(IpData, country_name, country_code, city, region, continent_code)

}  // namespace game
