// The servers' injectable clocks.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "server/common/Clock.h"

namespace citybus::test {
namespace {

using namespace std::chrono_literals;

TEST(ServerClockTest, ManualClockMovesOnlyWhenTold) {
    server::ManualClock clock(std::chrono::system_clock::time_point(1'700'000'000'500ms));
    EXPECT_EQ(clock.NowMs(), 1'700'000'000'500);
    EXPECT_EQ(clock.NowSeconds(), 1'700'000'000);
    clock.Advance(3600s);
    EXPECT_EQ(clock.NowSeconds(), 1'700'003'600);
    clock.Set(std::chrono::system_clock::time_point(-1500ms));
    EXPECT_EQ(clock.NowSeconds(), -2) << "seconds round down before the epoch too";
}

TEST(ServerClockTest, OffsetFileClockAddsWhatTheFileSays) {
    const auto file = std::filesystem::temp_directory_path() / ("clock-offset-" + std::to_string(::getpid()));
    const server::OffsetFileClock clock(file);
    const auto wall = [] { return server::Clock::System().NowSeconds(); };
    const struct {
        const char* text;  // nullptr: no file
        long long offset;
    } cases[] = {{nullptr, 0}, {"3600\n", 3600}, {"-60", -60}, {"garbage", 0}};
    for (const auto& c : cases) {
        std::filesystem::remove(file);
        if (c.text) std::ofstream(file) << c.text;
        const long long before = wall();
        const long long now = clock.NowSeconds();
        EXPECT_GE(now, before + c.offset) << (c.text ? c.text : "no file");
        EXPECT_LE(now, wall() + c.offset) << (c.text ? c.text : "no file");
    }
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace citybus::test
