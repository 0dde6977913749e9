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

std::unique_ptr<CLI::App> CommonApp(const std::string& description, const std::string& name, CommonOptions& o,
                                    const std::string& dataDirHelp, const std::string& portHelp) {
    auto app = std::make_unique<CLI::App>(description, name);
    app->set_help_flag("-h,--help", "this text");
    app->add_option("--data-dir", o.dataDir, dataDirHelp)->type_name("DIR");
    app->add_option("--port", o.port, portHelp)->check(CLI::Range(0, 65535))->type_name("N");
    app->add_option("--host", o.host, "address to bind (default 127.0.0.1)")->type_name("ADDRESS");
    return app;
}

bool Given(const CLI::App& app, const char* option) { return app.get_option(option)->count() > 0; }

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
