/*
 * Keeps preferences as type-tagged entries in one shared JSON file. Each public method holds the
 * file's mutex for its whole call and reaches the entries through Typed, Put or the data itself.
 * The two helpers rely on the caller's lock; taking it again inside them would deadlock, since the
 * mutex is not recursive. Setters commit at once, so each call costs a file write.
 */
#include "engine/core/PlayerPrefs.h"

#include <mutex>
#include <optional>

#include "engine/core/PrefsFile.h"

namespace engine {

namespace {

PrefsFile& Prefs() {
    static PrefsFile s("prefs.json", false);
    return s;
}

std::optional<nlohmann::json> Typed(const std::string& key, const char* type) {
    auto& d = Prefs().Data();
    auto it = d.find(key);
    if (it == d.end() || !it->is_object() || it->value("t", "") != type) return std::nullopt;
    return (*it)["v"];
}

void Put(const std::string& key, const char* type, nlohmann::json value) {
    auto& s = Prefs();
    // The whole entry is replaced, so setting a key with another type changes its type.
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
    // The tag alone is not enough: an entry tagged "int" that holds 1.5 still gives the default.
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
    // erase returns the number removed, so an absent key causes no write.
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
    // Data() loads the file if needed and sets the path that Commit writes to; without it, a first
    // Save would have no path.
    Prefs().Data();
    Prefs().Commit();
}
void PlayerPrefs::Reload() {
    std::lock_guard l(Prefs().mutex);
    Prefs().Invalidate();
}

}  // namespace engine
