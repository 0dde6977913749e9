#pragma once
// Reads citybus-rooms's settings from the command line, the environment and a settings file.
#include <string>
#include <vector>

#include "server/common/SettingsLoader.h"
#include "server/rooms/Settings.h"

namespace rooms {

class SettingsLoader {
public:
    // args excludes the program name. Throws server::HelpRequested, server::UsageError, or
    // std::invalid_argument for settings that cannot work.
    static Settings Load(const std::vector<std::string>& args, const server::Environment& environment);
    static void Apply(const nlohmann::json& doc, Settings& s);
    static std::string Usage();
};

}  // namespace rooms
