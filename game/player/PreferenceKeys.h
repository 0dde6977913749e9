#pragma once
// The preference keys the game writes under names of its own. A key made from data (a terminal
// id from the catalogue) must name none of them, or its flag would overwrite one of them.
#include <string>

namespace game {

class PreferenceKeys {
public:
    // Empty, or one of the game's own keys (the version key among them), or of the shape of the
    // keys it makes per bus.
    static bool IsReserved(const std::string& key);
};

}  // namespace game
