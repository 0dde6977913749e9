#pragma once
// A server's one log writer: every line whole and in the order it was written, from any thread.
// Lines are queued to a background writer so a request never waits on stderr nor wakes a thread;
// a full queue makes the caller wait rather than drop lines.
#include <string>
#include <string_view>

namespace server {

class Log {
public:
    // One line; a trailing newline is added.
    static void Line(std::string_view text);
    // Writes out every line queued so far. Call before exiting; lines after it are still written.
    static void Flush();
    // Control characters, DEL and the backslash as \xNN, so outside text such as a request path
    // cannot forge or split a log line or drive the operator's terminal, and reads back unambiguously.
    static std::string Escape(std::string_view text);
    static void EscapeTo(std::string& out, std::string_view text);  // appends
};

}  // namespace server
