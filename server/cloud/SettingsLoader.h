#pragma once
// Builds citybus-cloud's Settings: defaults, then a --settings JSON file, then the environment
// (secrets), then the other command-line options.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/cloud/Settings.h"
#include "server/common/SettingsLoader.h"

namespace cloud {

class SettingsLoader {
public:
    using Environment = server::Environment;

    // args excludes the program name. -h/--help throw server::HelpRequested, a malformed command line
    // server::UsageError; any other fault (unreadable file, bad field, missing API key or admin
    // credential) std::invalid_argument with a message for the operator.
    static Settings Load(const std::vector<std::string>& args, const Environment& environment);

    // The fields of a settings document, named as in Settings; an unknown field is an error.
    static void Apply(const nlohmann::json& document, Settings& settings);

    static std::string Usage();
};

}  // namespace cloud
