/*
 * Keeps string values in a JSON object held by one PrefsFile, making each access under that file's
 * mutex and committing each change before the call returns.
 */
#include "engine/core/SecureStore.h"

#include "engine/core/PrefsFile.h"

namespace engine {

namespace {
PrefsFile& Secrets() {
    static PrefsFile s("secure.json", true);
    return s;
}
}  // namespace

void SecureStore::Set(const std::string& key, const std::string& value) {
    std::lock_guard l(Secrets().mutex);
    Secrets().Data()[key] = value;
    Secrets().Commit();
}
std::string SecureStore::Get(const std::string& key, const std::string& defaultValue) {
    std::lock_guard l(Secrets().mutex);
    // This refers into the shared object, so it may be used only while the lock is held. A value
    // that is not a string gives the default, although Has still reports its key.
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
    // Erasing an absent key returns 0, and then nothing is committed.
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
