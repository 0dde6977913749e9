#include "game/GameSettings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

#include "engine/core/FileUtil.h"
#include "engine/core/Json.h"

namespace game {

namespace {

struct SettingsState {
    std::mutex mutex;
    std::map<std::string, std::string> overrides;
    std::optional<engine::Json> userFile;
    std::optional<engine::Json> repoFile;
    bool filesRead = false;
};

SettingsState& State() {
    static SettingsState s;
    return s;
}

std::optional<engine::Json> ReadSettingsFile(const std::string& path) {
    std::string text;
    if (path.empty() || !engine::ReadFile(path, text)) return std::nullopt;
    try {
        auto j = engine::Json::parse(text);
        if (j.is_object()) return j;
    } catch (const std::exception&) {
    }
    // Plain stderr: settings are read while statics start, before the engine's log may be up.
    std::fprintf(stderr, "Settings file is not a JSON object, ignored: %s\n", path.c_str());
    return std::nullopt;
}

std::optional<std::string> Lookup(const engine::Json& file, const std::string& key) {
    auto it = file.find(key);
    if (it == file.end() || it->is_null()) return std::nullopt;
    return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

std::string GameSettings::EnvironmentName(const std::string& key) {
    std::string name = "CITYBUS_";
    for (std::size_t i = 0; i < key.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(key[i]);
        if (std::isupper(c) && i > 0 && std::islower(static_cast<unsigned char>(key[i - 1]))) name += '_';
        name += std::isalnum(c) ? static_cast<char>(std::toupper(c)) : '_';
    }
    return name;
}

std::string GameSettings::GetString(const std::string& key, const std::string& fallback) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (auto it = s.overrides.find(key); it != s.overrides.end()) return it->second;
    if (const char* env = std::getenv(EnvironmentName(key).c_str()); env && *env) return env;
    if (!s.filesRead) {
        const char* userPath = std::getenv("CITYBUS_SETTINGS");
        s.userFile = ReadSettingsFile(userPath ? userPath : "");
#ifdef CITYBUS_REPO_DATA_DIR
        s.repoFile = ReadSettingsFile(std::string(CITYBUS_REPO_DATA_DIR) + "/settings.json");
#endif
        s.filesRead = true;
    }
    if (s.userFile)
        if (auto v = Lookup(*s.userFile, key)) return *v;
    if (s.repoFile)
        if (auto v = Lookup(*s.repoFile, key)) return *v;
    return fallback;
}

void GameSettings::Set(const std::string& key, const std::string& value) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.overrides[key] = value;
}

void GameSettings::Reload() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.overrides.clear();
    s.userFile.reset();
    s.repoFile.reset();
    s.filesRead = false;
}

}  // namespace game
