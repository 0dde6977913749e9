#pragma once
// What every server's settings loader shares: a JSON settings file (comments allowed), typed
// fields with operator-readable errors, the environment for secrets, and the command line on CLI11.
//
// Precedence, the same for every server: defaults, then the settings file, then the environment,
// then the other command-line options.
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

namespace server {

using Environment = std::function<std::optional<std::string>(const std::string& name)>;
Environment ProcessEnvironment();

// The command line asked for the usage text.
struct HelpRequested : std::runtime_error {
    HelpRequested() : std::runtime_error("help requested") {}
};
// The command line itself is wrong (unknown option, missing or malformed value): the caller prints
// the message and the usage and exits 2.
struct UsageError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// args excludes the program name. -h and --help throw HelpRequested; a parse failure throws UsageError.
void ParseCommandLine(CLI::App& app, const std::vector<std::string>& args);

// Throws std::invalid_argument naming the file when it cannot be read or is not a JSON object.
nlohmann::json ReadSettingsFile(const std::string& path);
// A field the server does not know is an error, not silently ignored (it is usually a typo).
void RefuseUnknownFields(const nlohmann::json& doc, std::initializer_list<const char*> known);

// Copies doc[name] into out when present; the wrong JSON type is an error naming the field.
template <class T>
void Field(const nlohmann::json& doc, const char* name, T& out) {
    auto it = doc.find(name);
    if (it == doc.end()) return;
    try {
        out = it->get<T>();
    } catch (const nlohmann::json::exception&) {
        throw std::invalid_argument(std::string("settings field \"") + name + "\" has the wrong type");
    }
}

}  // namespace server
