#pragma once
// The key-value preference store, persisted as one file in the data folder after every change.
#include <string>

#include "engine/core/SecureStore.h"  // kept beside the preferences for callers of either

namespace engine {

class PlayerPrefs {
public:
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    // A key of another type reads as the default, as the phone's store does.
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static void Save();
    // Drops the in-memory copy so the next access reads the file of the current data folder.
    static void Reload();
};

}  // namespace engine
