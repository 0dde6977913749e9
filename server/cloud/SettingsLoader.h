#pragma once
// Builds citybus-cloud's Settings: defaults, then a --settings JSON file, then the environment
// (secrets), then the other command-line options.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/cloud/Settings.h"

namespace cloud {

class SettingsLoader {
public:
    using Environment = std::function<std::optional<std::string>(const std::string& name)>;

    // args excludes the program name. Throws std::invalid_argument with a message for the operator
    // (unknown option, bad value, unreadable file, missing API key or admin credential).
    static Settings Load(const std::vector<std::string>& args, const Environment& environment);

    // The fields of a settings document, named as in Settings; an unknown field is an error.
    static void Apply(const nlohmann::json& document, Settings& settings);

    static std::string Usage();
};

}  // namespace cloud
