#pragma once
// Tokens and other secrets: a separate file readable by the owner only, never logged.
#include <string>

namespace engine {

class SecureStore {
public:
    static void Set(const std::string& key, const std::string& value);
    static std::string Get(const std::string& key, const std::string& defaultValue = "");
    static bool Has(const std::string& key);
    static void Delete(const std::string& key);
    static void DeleteAll();
    static void Reload();
};

}  // namespace engine
