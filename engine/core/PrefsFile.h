#pragma once
// One JSON file in the data folder of {"key": {"t": "int"|"float"|"string", "v": value}} (or plain
// values for secrets), re-read when the data folder changes; behind PlayerPrefs and SecureStore.
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class PrefsFile {
public:
    // A secret file is written readable by the owner only.
    PrefsFile(const char* fileName, bool secret) : fileName_(fileName), secret_(secret) {}

    nlohmann::json& Data();
    void Commit();
    void Invalidate() { loaded_ = false; }
    std::mutex mutex;

private:
    std::string Path() const;
    void Load(const std::string& path);

    const char* fileName_;
    bool secret_;
    bool loaded_ = false;
    std::string loadedPath_;
    nlohmann::json data_;
};

}  // namespace engine
