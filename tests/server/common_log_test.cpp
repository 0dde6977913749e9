// The servers' log writer: whole lines in order from many threads, and outside text made harmless.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "server/common/Log.h"

namespace citybus::test {
namespace {

using server::Log;

TEST(ServerLogTest, EscapesControlCharactersAndTheBackslashOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"/users/u1.json", "/users/u1.json"},
        {"/a\nGET /forged 200", "/a\\x0AGET /forged 200"},
        {"/a\r\x1b[2J", "/a\\x0D\\x1B[2J"},
        {std::string("/nul\0end", 8), "/nul\\x00end"},
        {"/del\x7f", "/del\\x7F"},
        {"/a\\x0A", "/a\\x5Cx0A"},
        {"/Zürich/\xF0\x9F\x9A\x8C", "/Zürich/\xF0\x9F\x9A\x8C"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Log::Escape(in), out);
}

TEST(ServerLogTest, LinesFromManyThreadsArriveWholeAndInEachThreadsOrder) {
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    const std::string padding(300, 'x');  // long enough that interleaved writes would split lines
    ::testing::internal::CaptureStderr();
    {
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t)
            writers.emplace_back([&, t] {
                for (int i = 0; i < kLines; ++i)
                    Log::Line("w" + std::to_string(t) + " " + std::to_string(i) + " " + padding);
            });
        for (auto& w : writers) w.join();
    }
    Log::Line("last");
    Log::Flush();
    const std::string out = ::testing::internal::GetCapturedStderr();

    std::vector<int> next(kThreads, 0);
    std::size_t start = 0;
    std::string lastLine;
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the final line ends with a newline";
        const std::string line = out.substr(start, end - start);
        start = end + 1;
        lastLine = line;
        if (line == "last") continue;
        int t = -1, i = -1;
        char rest[8] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "w%d %d %7s", &t, &i, rest), 3) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(i, next[t]++) << "thread " << t << " out of order";
        EXPECT_EQ(line, "w" + std::to_string(t) + " " + std::to_string(i) + " " + padding) << "a torn line";
    }
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kLines) << "lines of thread " << t << " were lost";
    EXPECT_EQ(lastLine, "last");
}

}  // namespace
}  // namespace citybus::test
