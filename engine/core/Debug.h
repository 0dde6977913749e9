#pragma once
// The engine's log: every line is kept for tests to read and echoed to stderr unless muted.
#include <mutex>
#include <string>
#include <vector>

namespace engine {

enum class LogType { Log, Warning, Error };

struct LogLine {
    LogType type;
    std::string text;
};

class Debug {
public:
    static void Log(const std::string& text);
    static void LogWarning(const std::string& text);
    static void LogError(const std::string& text);

    static std::vector<LogLine> Lines();
    static bool Contains(const std::string& fragment);
    static bool ContainsExact(const std::string& text);
    static void Clear();
    static void SetEcho(bool echo);

private:
    static void Write(LogType type, const std::string& text);
};

}  // namespace engine
