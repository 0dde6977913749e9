/*
 * Collects log lines in one process-wide list. The public loggers go through Write, which trims,
 * stores and prints under a single mutex, so lines from several threads have the same order in the
 * list and on stderr. Readers take the same lock.
 */
#include "engine/core/Debug.h"

#include <cstdio>

namespace engine {

namespace {
// Function-local statics are built on first use, so logging works even from another file's static
// initialiser.
std::mutex& LogMutex() { static std::mutex m; return m; }
std::vector<LogLine>& Store() { static std::vector<LogLine> v; return v; }
bool& Echo() { static bool e = true; return e; }
constexpr size_t kMaxLines = 20000;  // a long run must not grow without bound
}  // namespace

void Debug::Log(const std::string& text) { Write(LogType::Log, text); }
void Debug::LogWarning(const std::string& text) { Write(LogType::Warning, text); }
void Debug::LogError(const std::string& text) { Write(LogType::Error, text); }

void Debug::Write(LogType type, const std::string& text) {
    std::lock_guard lock(LogMutex());
    auto& s = Store();
    // Drops the oldest 10000 lines at once, so the costly shift of the vector happens once per
    // 10000 lines rather than on each call.
    if (s.size() >= kMaxLines) s.erase(s.begin(), s.begin() + kMaxLines / 2);
    s.push_back({type, text});
    if (Echo()) {
        const char* tag = type == LogType::Error ? "[error] " : type == LogType::Warning ? "[warn] " : "";
        std::fprintf(stderr, "%s%s\n", tag, text.c_str());
    }
}

std::vector<LogLine> Debug::Lines() {
    std::lock_guard lock(LogMutex());
    // The copy is made before the lock is released.
    return Store();
}

bool Debug::Contains(const std::string& fragment) {
    std::lock_guard lock(LogMutex());
    for (const auto& l : Store())
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

bool Debug::ContainsExact(const std::string& text) {
    std::lock_guard lock(LogMutex());
    for (const auto& l : Store())
        if (l.text == text) return true;
    return false;
}

void Debug::Clear() {
    std::lock_guard lock(LogMutex());
    Store().clear();
}

void Debug::SetEcho(bool echo) {
    std::lock_guard lock(LogMutex());
    Echo() = echo;
}

}  // namespace engine
