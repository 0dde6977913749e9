// The game's push-id generator and the local database's must make keys that sort alike: one
// suite runs both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "packages/firebase/PushIdGenerator.h"
#include "server/cloud/rtdb/PushIdGenerator.h"

namespace citybus::test {
namespace {

// The characters stand in ascending byte order, so comparing two keys as strings gives the same
// result as comparing their base-64 digits: '-' is 0 and 'z' is 63.
const std::string kAlphabet = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

// A generator whose clock the test sets for each key.
using MakeAt = std::function<std::string(std::int64_t millis)>;
using Digits = std::function<int()>;

struct Side {
    const char* name;
    std::function<MakeAt(Digits)> make;  // an empty Digits means the generator's own random
};

void PrintTo(const Side& s, std::ostream* os) { *os << s.name; }

// The clock and the returned function share one heap value, which outlives this call because both
// lambdas hold the pointer. It must be set before Next() reads the clock.
MakeAt Client(Digits digits) {
    auto now = std::make_shared<std::int64_t>(0);
    auto clock = [now] { return *now; };
    auto gen = digits ? std::make_shared<firebase::PushIdGenerator>(clock, digits)
                      : std::make_shared<firebase::PushIdGenerator>(clock, 7);
    return [gen, now](std::int64_t millis) {
        *now = millis;
        return gen->Next();
    };
}

MakeAt Server(Digits digits) {
    auto gen = std::make_shared<cloud::PushIdGenerator>(digits);
    return [gen](std::int64_t millis) { return gen->NextAt(millis); };
}

// Reads the first eight characters as a base-64 number, highest digit first. A prefix of
// "------01" gives 1 * 64 + 2 = 66, since '0' has index 1 and '1' has index 2.
std::int64_t TimeOf(const std::string& id) {
    std::int64_t t = 0;
    for (int i = 0; i < 8; ++i) t = t * 64 + static_cast<std::int64_t>(kAlphabet.find(id[static_cast<size_t>(i)]));
    return t;
}

class PushIdTest : public ::testing::TestWithParam<Side> {};

TEST_P(PushIdTest, TimeFirstThenACounterWithinTheMillisecond) {
    MakeAt next = GetParam().make({});
    const std::int64_t t = 1700000000123;
    std::vector<std::string> ids;
    for (int i = 0; i < 300; ++i) ids.push_back(next(t));
    ids.push_back(next(t + 1));
    for (const auto& id : ids) {
        ASSERT_EQ(id.size(), 20u);
        ASSERT_EQ(id.find_first_not_of(kAlphabet), std::string::npos) << id;
    }
    EXPECT_EQ(TimeOf(ids[0]), t);
    EXPECT_EQ(TimeOf(ids.back()), t + 1);
    // is_sorted accepts equal neighbours, so the size of the set below is what proves that no key
    // repeats.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    EXPECT_EQ(next(0).substr(0, 8), ids.back().substr(0, 8)) << "held at the latest time";
}

TEST_P(PushIdTest, AClockSteppingBackStillSortsLater) {
    MakeAt next = GetParam().make({});
    const std::int64_t t = 1700000000500;
    std::string first = next(t);
    std::string afterStep = next(t - 50);
    // This reading is ahead of the previous one but still behind t, so the generator has to
    // remember the time of its latest key, not merely the last clock reading.
    std::string again = next(t - 49);
    EXPECT_LT(first, afterStep);
    EXPECT_LT(afterStep, again);
    EXPECT_EQ(TimeOf(afterStep), t);
    EXPECT_GT(next(t + 10), again) << "time moves on once the clock catches up";
}

TEST_P(PushIdTest, AFullMillisecondBorrowsTheNextOne) {
    int draws = 0;
    MakeAt next = GetParam().make([&] {
        ++draws;
        return 63;  // the random part starts at its highest value
    });
    const std::int64_t t = 1700000000900;
    std::string last = next(t);
    EXPECT_EQ(last.substr(8), std::string(12, 'z'));
    // The twelve random digits are already at 63, so the key cannot count up inside t and its time
    // has to move to t + 1 to sort later.
    std::string borrowed = next(t);
    EXPECT_LT(last, borrowed);
    EXPECT_EQ(TimeOf(borrowed), t + 1);
    // Twelve draws fill one random part, so two parts make 24. The count is read before the third
    // key is requested, as that call can draw again.
    EXPECT_EQ(draws, 24) << "the borrowed millisecond draws a fresh random part";
    EXPECT_LT(borrowed, next(t + 1)) << "and its own keys keep counting";
}

INSTANTIATE_TEST_SUITE_P(Generators, PushIdTest,
                         ::testing::Values(Side{"Client", Client}, Side{"Server", Server}),
                         [](const ::testing::TestParamInfo<Side>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace citybus::test
