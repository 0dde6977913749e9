#include "game/player/PreferenceKeys.h"

#include <string_view>

#include "engine/core/Application.h"

namespace game {

bool PreferenceKeys::IsReserved(const std::string& key) {
    static constexpr std::string_view kOwn[] = {
        "bs", "pp", "xp", "VDO", "_ctrl", "sfx", "musicVolume", "ambientVolume", "trafficVolume", "buttonSensi",
        "steeringSensi", "tiltSensi", "CurrentResolution", "signedInUid", "_validateNumber", "usernameToRelease",
        "usernameToReleaseUid", "helperVolume"};
    static constexpr std::string_view kPerBusPrefixes[] = {"btp_", "gtp_", "_bsDirt"};
    if (key.empty() || key == engine::Application::version) return true;
    for (std::string_view own : kOwn)
        if (key == own) return true;
    for (std::string_view prefix : kPerBusPrefixes)
        if (std::string_view(key).substr(0, prefix.size()) == prefix) return true;
    return key.size() > 4 && key.compare(key.size() - 4, 4, "_run") == 0;
}

}  // namespace game
