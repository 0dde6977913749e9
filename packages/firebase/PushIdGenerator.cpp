#include "packages/firebase/PushIdGenerator.h"

#include <algorithm>
#include <chrono>

namespace firebase {

PushIdGenerator::PushIdGenerator(Clock clock, std::uint64_t seed)
    : clock_(std::move(clock)),
      random_(seed),
      digits_([this] { return std::uniform_int_distribution<int>(0, 63)(random_); }) {}

PushIdGenerator::PushIdGenerator(Clock clock, Digits digits) : clock_(std::move(clock)), digits_(std::move(digits)) {}

std::string PushIdGenerator::Next() {
    std::lock_guard lock(mutex_);
    // A clock that steps back must not make a later key sort first.
    std::int64_t now = std::max(clock_(), lastTime_);
    bool sameMillisecond = now == lastTime_;
    if (sameMillisecond) {
        int i = 11;
        for (; i >= 0 && lastRandom_[i] == 63; --i) lastRandom_[i] = 0;
        if (i >= 0) {
            ++lastRandom_[i];
        } else {
            ++now;  // every key of this millisecond is used up: borrow the next one
            sameMillisecond = false;
        }
    }
    if (!sameMillisecond)
        for (int& r : lastRandom_) r = digits_();
    lastTime_ = now;

    std::string id(20, '-');
    std::int64_t t = now;
    for (int i = 7; i >= 0; --i) {
        id[i] = kAlphabet[static_cast<size_t>(t % 64)];
        t /= 64;
    }
    for (int i = 0; i < 12; ++i) id[8 + i] = kAlphabet[lastRandom_[i]];
    return id;
}

PushIdGenerator& PushIdGenerator::Shared() {
    static PushIdGenerator generator;
    return generator;
}

std::int64_t PushIdGenerator::SystemClock() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace firebase
