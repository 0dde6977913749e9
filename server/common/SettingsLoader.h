#pragma once
// What every server's settings loader shares: a JSON settings file (comments allowed), typed
// fields with operator-readable errors, the environment for secrets, and the command line on CLI11.
//
// Precedence, the same for every server: defaults, then the settings file, then the environment,
// then the other command-line options.
#include <functional>
#include <initializer_list>
#include <memory>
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

// The options every server takes on its command line, and --settings.
struct CommonOptions {
    std::string settingsFile, dataDir, host;
    int port = 0;
};
// The app with -h/--help, --data-dir, --port and --host, in that order; the help texts of the
// first two are the server's own.
std::unique_ptr<CLI::App> CommonApp(const std::string& description, const std::string& name, CommonOptions& o,
                                    const std::string& dataDirHelp, const std::string& portHelp);
// Whether the parsed command line named the option.
bool Given(const CLI::App& app, const char* option);
// The settings file's fields come first, so options named on the command line win over them.
template <class Settings>
void ApplyCommonOptions(const CLI::App& app, const CommonOptions& o, Settings& s) {
    if (Given(app, "--data-dir")) s.dataDir = o.dataDir;
    if (Given(app, "--port")) s.port = o.port;
    if (Given(app, "--host")) s.host = o.host;
}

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
