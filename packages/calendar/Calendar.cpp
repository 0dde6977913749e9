/*
 * Supplies a clock that can be pinned and moved by hand, turns its instants into local times of a
 * chosen zone, and parses, prints and counts with those local times. The pinned instant and the
 * zone name share one mutex-guarded State. LocalNow joins the two; the functions that work on a
 * LocalTime alone touch neither, so their results do not depend on the current zone.
 */
#include "packages/calendar/Calendar.h"

#include <date/date.h>
#include <date/tz.h>

#include <mutex>
#include <stdexcept>

namespace calendar {

using namespace std::chrono;

namespace {

// An empty `fixed` means the system clock. The mutex is not recursive, so a method holding it must
// not call Now or Zone; Advance reads `fixed` itself for that reason.
struct State {
    std::mutex mutex;
    std::optional<Clock::time_point> fixed;
    std::string zone = "UTC";
};

State& S() {
    static State s;
    return s;
}

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

// Reads exactly `n` digits at `pos`.
bool Digits(const std::string& text, size_t& pos, size_t n, int& out) {
    if (pos + n > text.size()) return false;
    out = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    pos += n;
    return true;
}

// A token longer than the rest of `s` simply compares unequal. `at` may equal the length but not
// exceed it, or compare throws.
bool StartsWith(const std::string& s, size_t at, const char* token) {
    return s.compare(at, std::char_traits<char>::length(token), token) == 0;
}

// Walks pattern and text side by side. Fields the pattern lacks keep their defaults, so "09:30"
// read with "HH:mm" is 09:30 on 1 January of year 1.
std::optional<LocalTime> ParseOne(const std::string& text, const std::string& pattern) {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0, milli = 0;
    int hour12 = -1;
    int pm = -1;
    size_t p = 0, t = 0;
    while (p < pattern.size()) {
        if (StartsWith(pattern, p, "yyyy")) {
            if (!Digits(text, t, 4, year)) return std::nullopt;
            p += 4;
        } else if (StartsWith(pattern, p, "MM")) {
            if (!Digits(text, t, 2, month)) return std::nullopt;
            p += 2;
        } else if (StartsWith(pattern, p, "dd")) {
            if (!Digits(text, t, 2, day)) return std::nullopt;
            p += 2;
        } else if (StartsWith(pattern, p, "HH")) {
            if (!Digits(text, t, 2, hour) || hour > 23) return std::nullopt;
            p += 2;
        } else if (StartsWith(pattern, p, "hh")) {
            if (!Digits(text, t, 2, hour12) || hour12 < 1 || hour12 > 12) return std::nullopt;
            p += 2;
        } else if (StartsWith(pattern, p, "mm")) {
            if (!Digits(text, t, 2, minute) || minute > 59) return std::nullopt;
            p += 2;
        } else if (StartsWith(pattern, p, "ss")) {
            if (!Digits(text, t, 2, second) || second > 59) return std::nullopt;
            p += 2;
        } else if (StartsWith(pattern, p, "fff")) {
            if (!Digits(text, t, 3, milli)) return std::nullopt;
            p += 3;
        } else if (StartsWith(pattern, p, "tt")) {
            if (StartsWith(text, t, "AM")) pm = 0;
            else if (StartsWith(text, t, "PM")) pm = 1;
            else return std::nullopt;
            t += 2;
            p += 2;
        } else {
            if (t >= text.size() || text[t] != pattern[p]) return std::nullopt;
            ++t;
            ++p;
        }
    }
    if (t != text.size()) return std::nullopt;
    // Done after the loop because tt may stand before or after hh. 12 AM gives 0, 12 PM gives 12
    // and 3 PM gives 15; without tt the hour counts as morning.
    if (hour12 >= 0) hour = hour12 % 12 + (pm == 1 ? 12 : 0);
    date::year_month_day ymd{date::year{year}, date::month{static_cast<unsigned>(month)},
                             date::day{static_cast<unsigned>(day)}};
    // Month and day were read as bare digits; this turns away month 13 or 30 February.
    if (!ymd.ok()) return std::nullopt;
    return LocalTime{date::local_days{ymd}.time_since_epoch() + hours{hour} + minutes{minute} + seconds{second} +
                     milliseconds{milli}};
}

}  // namespace

Clock::time_point Calendar::Now() {
    std::lock_guard lock(S().mutex);
    return S().fixed ? *S().fixed : Clock::now();
}

void Calendar::SetNow(Clock::time_point t) {
    std::lock_guard lock(S().mutex);
    S().fixed = t;
}

void Calendar::Advance(milliseconds d) {
    std::lock_guard lock(S().mutex);
    // Coming from the system clock, this also pins the time: it stands still at now + d until
    // moved again.
    S().fixed = (S().fixed ? *S().fixed : Clock::now()) + d;
}

void Calendar::UseSystemClock() {
    std::lock_guard lock(S().mutex);
    S().fixed.reset();
}

void Calendar::SetZone(const std::string& name) {
    // Comes before the assignment, so a failed call leaves the previous zone in force.
    date::locate_zone(name);  // throws for an unknown zone
    std::lock_guard lock(S().mutex);
    S().zone = name;
}

std::string Calendar::Zone() {
    std::lock_guard lock(S().mutex);
    return S().zone;
}

LocalTime Calendar::ToLocal(Clock::time_point t, const std::string& zone) {
    // Uses the offset the zone has at that very instant, daylight saving included; anything finer
    // than a millisecond is cut off.
    auto z = date::make_zoned(zone, time_point_cast<milliseconds>(t));
    return LocalTime{z.get_local_time().time_since_epoch()};
}

LocalTime Calendar::LocalNow() { return ToLocal(Now(), Zone()); }

std::optional<LocalTime> Calendar::ParseExact(const std::string& text, const std::vector<std::string>& patterns) {
    // The first pattern that fits wins, so with both "dd/MM/yyyy" and "MM/dd/yyyy" the list order
    // decides how "03/04/2024" is read.
    for (const auto& p : patterns)
        if (auto t = ParseOne(text, p)) return t;
    return std::nullopt;
}

std::string Calendar::Format(LocalTime t, const std::string& pattern) {
    // Floor, not truncation: before 1970 the count is negative, and the time of day must still
    // come out between 0 and 24 hours.
    auto day = date::floor<date::days>(t);
    date::year_month_day ymd{day};
    date::hh_mm_ss<milliseconds> tod{t - day};
    auto two = [](long long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    std::string out;
    size_t p = 0;
    while (p < pattern.size()) {
        // Longer tokens are tested first; with MM ahead of MMMM a month name would print as two
        // numbers.
        if (StartsWith(pattern, p, "yyyy")) {
            std::string y = std::to_string(static_cast<int>(ymd.year()));
            out += std::string(y.size() < 4 ? 4 - y.size() : 0, '0') + y;
            p += 4;
        } else if (StartsWith(pattern, p, "MMMM")) {
            out += kMonths[static_cast<unsigned>(ymd.month()) - 1];
            p += 4;
        } else if (StartsWith(pattern, p, "MM")) {
            out += two(static_cast<unsigned>(ymd.month()));
            p += 2;
        } else if (StartsWith(pattern, p, "dd")) {
            out += two(static_cast<unsigned>(ymd.day()));
            p += 2;
        } else if (StartsWith(pattern, p, "HH")) {
            out += two(tod.hours().count());
            p += 2;
        } else if (StartsWith(pattern, p, "hh")) {
            // Hour 0 prints as 12 and hour 13 as 01.
            long long h = tod.hours().count() % 12;
            out += two(h == 0 ? 12 : h);
            p += 2;
        } else if (StartsWith(pattern, p, "mm")) {
            out += two(tod.minutes().count());
            p += 2;
        } else if (StartsWith(pattern, p, "ss")) {
            out += two(tod.seconds().count());
            p += 2;
        } else if (StartsWith(pattern, p, "fff")) {
            long long ms = tod.subseconds().count();
            // 7 gives "0" + "07", 45 gives "0" + "45", and 123 stays as it is.
            out += (ms < 100 ? "0" : "") + two(ms);
            p += 3;
        } else if (StartsWith(pattern, p, "tt")) {
            out += tod.hours().count() < 12 ? "AM" : "PM";
            p += 2;
        } else {
            out += pattern[p++];
        }
    }
    return out;
}

// Counts units of 100 nanoseconds from the start of year 1, 10,000 to the millisecond. The epoch
// shift is 719,162 days, and one day is 864,000,000,000 units.
long long Calendar::Ticks(LocalTime t) {
    constexpr auto kEpochFromYearOne = date::local_days{date::year{1970} / 1 / 1} - date::local_days{date::year{1} / 1 / 1};
    auto since = t.time_since_epoch() + duration_cast<milliseconds>(kEpochFromYearOne);
    return since.count() * 10'000;
}

// Full 24-hour spans, not midnights passed: 23:00 to 01:00 the next day is 0, and 47 hours is 1.
// Both steps round toward zero, so minus 23 hours is 0 too.
long long Calendar::WholeDays(LocalTime a, LocalTime b) { return duration_cast<hours>(b - a).count() / 24; }

// The date is not checked as in ParseOne, so callers must pass a real one. The time is added as a
// duration: hour 24 is midnight of the next day.
LocalTime Calendar::FromDate(int year, unsigned month, unsigned day, int hour, int minute, int second) {
    date::local_days d{date::year{year} / date::month{month} / date::day{day}};
    return LocalTime{d.time_since_epoch() + hours{hour} + minutes{minute} + seconds{second}};
}

}  // namespace calendar
