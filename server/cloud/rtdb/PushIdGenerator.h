#pragma once
// Chronological push ids: 8 characters of milliseconds, then 12 random ones that count up
// within one millisecond, so ids sort in the order they were made.
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <string>

namespace cloud {

class PushIdGenerator {
public:
    using Digits = std::function<int()>;  // one random digit 0..63 a call
    explicit PushIdGenerator(Digits digits = {});
    std::string Next();
    std::string NextAt(std::int64_t millis);  // the clock is a parameter so tests can hold it still

    static constexpr const char* kAlphabet = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

private:
    std::mutex mutex_;
    std::mt19937_64 random_;
    Digits digits_;
    std::int64_t lastMillis_ = -1;
    std::array<int, 12> lastRandom_{};
};

}  // namespace cloud
