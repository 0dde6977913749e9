#pragma once
// Values that change with the deployment and not with the code: store links, service addresses,
// keys. Looked up in this order, first hit wins:
//   1. a value set at run time with Set (tests, command-line options)
//   2. the environment variable CITYBUS_ + the key in upper snake case
//      ("playStoreBase" -> CITYBUS_PLAY_STORE_BASE)
//   3. the JSON object in the file named by CITYBUS_SETTINGS (kept outside the repo: secrets go here)
//   4. the JSON object in data/settings.json of the checkout (public defaults only)
//   5. the fallback the caller passes
// Non-text JSON values are returned as their JSON text.
#include <string>

namespace game {

class GameSettings {
public:
    static std::string GetString(const std::string& key, const std::string& fallback);
    static void Set(const std::string& key, const std::string& value);
    // Forgets run-time values and reads the files again on the next lookup.
    static void Reload();

    static std::string EnvironmentName(const std::string& key);
};

}  // namespace game
