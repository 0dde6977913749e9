#include <gtest/gtest.h>

#include "packages/calendar/Calendar.h"

using calendar::Calendar;
using calendar::LocalTime;

namespace {

const std::vector<std::string> kSeasonFormats = {"dd/MM/yyyy",          "MM/dd/yyyy",
                                                 "yyyy/MM/dd",          "MM/dd/yyyy HH:mm:ss",
                                                 "MM/dd/yyyy hh:mm tt", "yyyy-MM-dd HH:mm:ss, fff"};

TEST(CalendarTest, ReadsADateByTheFirstPatternItFitsExactly) {
    struct Case {
        const char* text;
        std::optional<LocalTime> expected;
    };
    const Case cases[] = {
        {"05/08/2024", Calendar::FromDate(2024, 8, 5)},              // day first wins
        {"12/31/2024", Calendar::FromDate(2024, 12, 31)},            // only month first fits
        {"2024/02/29", Calendar::FromDate(2024, 2, 29)},
        {"08/05/2024 23:15:07", Calendar::FromDate(2024, 8, 5, 23, 15, 7)},
        {"08/05/2024 12:30 AM", Calendar::FromDate(2024, 8, 5, 0, 30)},
        {"08/05/2024 01:30 PM", Calendar::FromDate(2024, 8, 5, 13, 30)},
        {"2024-08-05 10:11:12, 345", Calendar::FromDate(2024, 8, 5, 10, 11, 12) + std::chrono::milliseconds(345)},
        {"5/8/2024", std::nullopt},       // digits must be there in full
        {"31/02/2024", std::nullopt},     // no such day, in either order
        {"2023/02/29", std::nullopt},     // not a leap year
        {"05/08/2024 ", std::nullopt},    // nothing may follow
        {"05.08.2024", std::nullopt},     // the separator is a slash whatever the device's culture
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Calendar::ParseExact(c.text, kSeasonFormats), c.expected) << c.text;
}

TEST(CalendarTest, WritesPatternsWithEnglishMonthNamesAndCountsTicksAndDays) {
    LocalTime t = Calendar::FromDate(2024, 8, 18, 14, 32, 7);
    EXPECT_EQ(Calendar::Format(t, "dd-MMMM-yyyy HHmmss"), "18-August-2024 143207");
    EXPECT_EQ(Calendar::Format(t, "ddMM HHmm ss"), "1808 1432 07");
    EXPECT_EQ(Calendar::Format(Calendar::FromDate(2024, 1, 2, 0, 5), "hh:mm tt"), "12:05 AM");
    EXPECT_EQ(Calendar::Ticks(Calendar::FromDate(1, 1, 1)), 0);
    EXPECT_EQ(Calendar::Ticks(Calendar::FromDate(1970, 1, 1)), 621355968000000000LL);
    EXPECT_EQ(Calendar::WholeDays(t, t + std::chrono::hours(47)), 1);
    EXPECT_EQ(Calendar::WholeDays(t, t - std::chrono::hours(47)), -1) << "truncated toward zero";
}

TEST(CalendarTest, TheClockCanBeSetAndTheLocalTimeFollowsTheZone) {
    using namespace std::chrono;
    // 2024-07-01 22:30 UTC: already the next day in Karachi (UTC+5), summer time in Berlin.
    auto instant = date::sys_days{date::year{2024} / 7 / 1} + hours{22} + minutes{30};
    Calendar::SetNow(instant);
    Calendar::SetZone("Asia/Karachi");
    EXPECT_EQ(Calendar::Format(Calendar::LocalNow(), "dd/MM/yyyy HH:mm"), "02/07/2024 03:30");
    Calendar::SetZone("Europe/Berlin");
    EXPECT_EQ(Calendar::Format(Calendar::LocalNow(), "dd/MM/yyyy HH:mm"), "02/07/2024 00:30");
    Calendar::Advance(hours{2});
    EXPECT_EQ(Calendar::Format(Calendar::LocalNow(), "HH:mm"), "02:30");
    EXPECT_THROW(Calendar::SetZone("Mars/Olympus"), std::runtime_error);
    EXPECT_EQ(Calendar::Zone(), "Europe/Berlin");
    Calendar::SetZone("UTC");
    Calendar::UseSystemClock();
    EXPECT_LT(std::abs(duration_cast<seconds>(Calendar::Now() - system_clock::now()).count()), 5);
}

}  // namespace
