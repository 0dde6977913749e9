#include "engine/core/PlayerPrefs.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/FileUtil.h"

namespace engine {

namespace {

// One JSON file of {"key": {"t": "int"|"float"|"string", "v": value}}.
class Store {
public:
    Store(const char* fileName, bool secret) : fileName_(fileName), secret_(secret) {}

    nlohmann::json& Data() {
        std::string path = Path();
        if (!loaded_ || path != loadedPath_) Load(path);
        return data_;
    }
    void Commit() {
        std::string text = data_.dump();
        if (!WriteFileAtomic(loadedPath_, text, secret_ ? 0600 : 0644))
            Debug::LogError(std::string("could not write ") + fileName_);
    }
    void Invalidate() { loaded_ = false; }
    std::mutex mutex;

private:
    std::string Path() const { return (std::filesystem::path(Application::persistentDataPath()) / fileName_).string(); }
    void Load(const std::string& path) {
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
    const char* fileName_;
    bool secret_;
    bool loaded_ = false;
    std::string loadedPath_;
    nlohmann::json data_;
};

Store& Prefs() { static Store s("prefs.json", false); return s; }
Store& Secrets() { static Store s("secure.json", true); return s; }

std::optional<nlohmann::json> Typed(const std::string& key, const char* type) {
    auto& d = Prefs().Data();
    auto it = d.find(key);
    if (it == d.end() || !it->is_object() || it->value("t", "") != type) return std::nullopt;
    return (*it)["v"];
}

void Put(const std::string& key, const char* type, nlohmann::json value) {
    auto& s = Prefs();
    s.Data()[key] = {{"t", type}, {"v", std::move(value)}};
    s.Commit();
}

}  // namespace

void PlayerPrefs::SetInt(const std::string& key, int value) {
    std::lock_guard l(Prefs().mutex);
    Put(key, "int", value);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
    std::lock_guard l(Prefs().mutex);
    Put(key, "float", value);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    std::lock_guard l(Prefs().mutex);
    Put(key, "string", value);
}
int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    std::lock_guard l(Prefs().mutex);
    auto v = Typed(key, "int");
    return v && v->is_number_integer() ? v->get<int>() : defaultValue;
}
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    std::lock_guard l(Prefs().mutex);
    auto v = Typed(key, "float");
    return v && v->is_number() ? v->get<float>() : defaultValue;
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    std::lock_guard l(Prefs().mutex);
    auto v = Typed(key, "string");
    return v && v->is_string() ? v->get<std::string>() : defaultValue;
}
bool PlayerPrefs::HasKey(const std::string& key) {
    std::lock_guard l(Prefs().mutex);
    return Prefs().Data().contains(key);
}
void PlayerPrefs::DeleteKey(const std::string& key) {
    std::lock_guard l(Prefs().mutex);
    auto& s = Prefs();
    if (s.Data().erase(key)) s.Commit();
}
void PlayerPrefs::DeleteAll() {
    std::lock_guard l(Prefs().mutex);
    auto& s = Prefs();
    s.Data() = nlohmann::json::object();
    s.Commit();
}
void PlayerPrefs::Save() {
    std::lock_guard l(Prefs().mutex);
    Prefs().Data();
    Prefs().Commit();
}
void PlayerPrefs::Reload() {
    std::lock_guard l(Prefs().mutex);
    Prefs().Invalidate();
}

void SecureStore::Set(const std::string& key, const std::string& value) {
    std::lock_guard l(Secrets().mutex);
    Secrets().Data()[key] = value;
    Secrets().Commit();
}
std::string SecureStore::Get(const std::string& key, const std::string& defaultValue) {
    std::lock_guard l(Secrets().mutex);
    auto& d = Secrets().Data();
    auto it = d.find(key);
    return it != d.end() && it->is_string() ? it->get<std::string>() : defaultValue;
}
bool SecureStore::Has(const std::string& key) {
    std::lock_guard l(Secrets().mutex);
    return Secrets().Data().contains(key);
}
void SecureStore::Delete(const std::string& key) {
    std::lock_guard l(Secrets().mutex);
    if (Secrets().Data().erase(key)) Secrets().Commit();
}
void SecureStore::DeleteAll() {
    std::lock_guard l(Secrets().mutex);
    Secrets().Data() = nlohmann::json::object();
    Secrets().Commit();
}
void SecureStore::Reload() {
    std::lock_guard l(Secrets().mutex);
    Secrets().Invalidate();
}

}  // namespace engine
