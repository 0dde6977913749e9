#pragma once
// Dates and times as the game reads and writes them: a clock that tests can set, the local
// time of the device's zone, exact parsing against the .NET-style patterns the game's data
// uses ("dd/MM/yyyy", "MM/dd/yyyy hh:mm tt", ...), formatting with English month names, and
// 100-nanosecond ticks. Culture-free: "/" is always a slash, "tt" is AM or PM.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <date/date.h>

namespace calendar {

using Clock = std::chrono::system_clock;
// A wall-clock time without a zone, to the millisecond.
using LocalTime = date::local_time<std::chrono::milliseconds>;

class Calendar {
public:
    // The clock's now: the system clock, or the time a test set (which then stands still
    // unless advanced).
    static Clock::time_point Now();
    static void SetNow(Clock::time_point t);
    static void Advance(std::chrono::milliseconds d);
    static void UseSystemClock();

    // The device's zone ("Europe/Berlin"); "UTC" until set. An unknown name throws
    // std::runtime_error and keeps the old zone.
    static void SetZone(const std::string& name);
    static std::string Zone();
    static LocalTime LocalNow();
    static LocalTime ToLocal(Clock::time_point t, const std::string& zone);

    // Reads `text` by the first pattern it fits exactly; none when it fits none or names no
    // real date (31/02/2024).
    static std::optional<LocalTime> ParseExact(const std::string& text, const std::vector<std::string>& patterns);
    // Tokens: yyyy MMMM MM dd HH hh mm ss fff tt; anything else is written as it stands.
    static std::string Format(LocalTime t, const std::string& pattern);

    // 100-ns intervals since 0001-01-01 00:00.
    static long long Ticks(LocalTime t);
    // Whole days of b - a, truncated toward zero.
    static long long WholeDays(LocalTime a, LocalTime b);
    static LocalTime FromDate(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0);
};

}  // namespace calendar
