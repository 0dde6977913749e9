#pragma once
// Chronological database keys: 8 characters of the millisecond time, most significant first,
// then 12 random ones; within one millisecond the random part counts up by one, so keys made
// by one generator sort in the order they were made, even when the clock steps back or one
// millisecond's keys run out (the next millisecond is borrowed).
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <string_view>

namespace firebase {

class PushIdGenerator {
public:
    using Clock = std::function<std::int64_t()>;  // milliseconds since the epoch
    using Digits = std::function<int()>;           // one random digit 0..63 a call
    static constexpr std::string_view kAlphabet =
        "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

    explicit PushIdGenerator(Clock clock = SystemClock, std::uint64_t seed = std::random_device{}());
    PushIdGenerator(Clock clock, Digits digits);

    // Thread-safe.
    std::string Next();

    // The process-wide generator behind DatabaseClient::GetPushID.
    static PushIdGenerator& Shared();
    static std::int64_t SystemClock();

private:
    std::mutex mutex_;
    Clock clock_;
    std::mt19937_64 random_;
    Digits digits_;
    std::int64_t lastTime_ = -1;
    std::array<int, 12> lastRandom_{};
};

}  // namespace firebase
