#pragma once
#include <string>

#include "engine/core/Json.h"

namespace game {

struct News {
    std::string id;
    std::string title;
    std::string description;
    std::string link;
};
CITYBUS_JSON_FIELDS(News, id, title, description, link)

}  // namespace game
