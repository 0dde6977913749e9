#include "server/common/SettingsLoader.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace server {

Environment ProcessEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* v = std::getenv(name.c_str());
        if (!v) return std::nullopt;
        return std::string(v);
    };
}

void ParseCommandLine(CLI::App& app, const std::vector<std::string>& args) {
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        throw HelpRequested();
    } catch (const CLI::CallForAllHelp&) {
        throw HelpRequested();
    } catch (const CLI::ParseError& e) {
        throw UsageError(e.what());
    }
}

nlohmann::json ReadSettingsFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::invalid_argument("cannot read settings file " + path);
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text.str(), nullptr, true, true);
    } catch (const nlohmann::json::exception& e) {
        throw std::invalid_argument("settings file " + path + " is not JSON: " + e.what());
    }
    if (!doc.is_object()) throw std::invalid_argument("the settings file must hold a JSON object");
    return doc;
}

void RefuseUnknownFields(const nlohmann::json& doc, std::initializer_list<const char*> known) {
    if (!doc.is_object()) throw std::invalid_argument("the settings file must hold a JSON object");
    for (const auto& [key, value] : doc.items()) {
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; }))
            throw std::invalid_argument("unknown settings field \"" + key + "\"");
    }
}

}  // namespace server
