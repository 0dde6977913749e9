/*
 * Checks the 20-character keys that the generator makes from a clock value and a random part. The
 * first eight characters hold the time in base 64 and the last twelve hold the random part, which
 * counts up while the clock stands still. Some tests inject a clock and a seed to control both
 * parts; the threaded one uses the shared generator behind the client. Order is checked by plain
 * string comparison.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "packages/firebase/DatabaseClient.h"
#include "packages/firebase/PushIdGenerator.h"

namespace {

using firebase::PushIdGenerator;

// The 12-character random part plus one, carrying from the last character.
std::string Increment(std::string random) {
    auto alphabet = PushIdGenerator::kAlphabet;
    // Works like adding one on paper: a digit below 63 is raised and ends the loop, while a 63
    // wraps to the first character and carries left. With a tail of digits 5, 63 the result ends
    // in 6, 0.
    for (int i = 11; i >= 0; --i) {
        size_t d = alphabet.find(random[i]);
        if (d < 63) {
            random[i] = alphabet[d + 1];
            return random;
        }
        random[i] = alphabet[0];
    }
    // Reached when all twelve digits were 63; the value has then wrapped to zero.
    return random;
}

TEST(FirebasePushId, TwentyCharactersOfTheAlphabetWithTheTimeFirst) {
    std::int64_t now = 0;
    // The clock is captured by reference, so assigning to now moves the generator's time.
    PushIdGenerator generator([&] { return now; }, 1);
    EXPECT_EQ(generator.Next().substr(0, 8), "--------");
    now = 1;
    EXPECT_EQ(generator.Next().substr(0, 8), "-------0");
    // 66 is 1 * 64 + 2. Digit 0 is written as a minus sign, so digits 1 and 2 appear as the
    // characters 0 and 1.
    now = 64 + 2;  // two base-64 digits, most significant first
    EXPECT_EQ(generator.Next().substr(0, 8), "------01");
    now = 1717171717171;
    std::string id = generator.Next();
    ASSERT_EQ(id.size(), 20u);
    std::int64_t decoded = 0;
    // Reverses the encoding by multiplying by 64 before adding each digit, most significant first.
    for (int i = 0; i < 8; ++i) decoded = decoded * 64 + static_cast<std::int64_t>(PushIdGenerator::kAlphabet.find(id[i]));
    EXPECT_EQ(decoded, now);
    for (const std::string& sample : {id, firebase::DatabaseClient::GetPushID()}) {
        ASSERT_EQ(sample.size(), 20u);
        for (char c : sample) EXPECT_NE(PushIdGenerator::kAlphabet.find(c), std::string_view::npos) << sample;
    }
}

TEST(FirebasePushId, SameMillisecondCountsUpWithCarry) {
    std::int64_t now = 1700000000000;
    PushIdGenerator generator([&] { return now; }, 42);
    std::string previous = generator.Next();
    // Enough keys in one millisecond that the last characters carry several times.
    for (int i = 0; i < 5000; ++i) {
        std::string id = generator.Next();
        ASSERT_EQ(id.substr(0, 8), previous.substr(0, 8));
        ASSERT_EQ(id.substr(8), Increment(previous.substr(8))) << previous << " -> " << id;
        ASSERT_LT(previous, id);
        previous = id;
    }
    now += 1;
    std::string later = generator.Next();
    EXPECT_LT(previous, later);
    // Had the counter simply continued across the clock step, this would be equal.
    EXPECT_NE(later.substr(8), Increment(previous.substr(8)));  // a new millisecond draws afresh
}

TEST(FirebasePushId, UniqueAndOrderedPerThreadUnderConcurrentUse) {
    constexpr int kThreads = 8, kEach = 3000;
    // One list per thread, sized before any thread starts, so the threads never touch the same
    // element.
    std::vector<std::vector<std::string>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) made[t].push_back(firebase::DatabaseClient::GetPushID());
        });
    for (auto& th : threads) th.join();
    std::set<std::string> all;
    for (const auto& ids : made) {
        // Order is promised within a thread. Keys of different threads may interleave, so across
        // threads just uniqueness is checked.
        for (size_t i = 1; i < ids.size(); ++i) ASSERT_LT(ids[i - 1], ids[i]);
        all.insert(ids.begin(), ids.end());
    }
    // A duplicate would shrink the set below 8 * 3000 = 24000.
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
}

}  // namespace
