/*
 * Holds one JSON object in memory and mirrors it to disk. Data loads it on demand and must run
 * before Commit, which writes to the path of the last load. Nothing here locks the mutex; that is
 * left to callers.
 */
#include "engine/core/PrefsFile.h"

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/FileUtil.h"

namespace engine {

nlohmann::json& PrefsFile::Data() {
    std::string path = Path();
    if (!loaded_ || path != loadedPath_) Load(path);
    return data_;
}

void PrefsFile::Commit() {
    std::string text = data_.dump();
    if (!WriteFileAtomic(loadedPath_, text, secret_ ? 0600 : 0644))
        Debug::LogError(std::string("could not write ") + fileName_);
}

std::string PrefsFile::Path() const {
    return (std::filesystem::path(Application::persistentDataPath()) / fileName_).string();
}

void PrefsFile::Load(const std::string& path) {
    // Set before reading, so a missing or damaged file counts as loaded and empty and is not read
    // again on each access.
    data_ = nlohmann::json::object();
    loadedPath_ = path;
    loaded_ = true;
    std::ifstream in(path);
    if (!in) return;
    try {
        nlohmann::json j = nlohmann::json::parse(in);
        if (j.is_object()) data_ = std::move(j);
    } catch (const std::exception&) {
        // A damaged preference file starts over empty rather than stopping the game.
        Debug::LogWarning(std::string(fileName_) + " was unreadable and has been reset");
    }
}

}  // namespace engine
