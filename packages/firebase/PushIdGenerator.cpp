#include "packages/firebase/PushIdGenerator.h"

#include <chrono>

namespace firebase {

PushIdGenerator::PushIdGenerator(Clock clock, std::uint64_t seed) : clock_(std::move(clock)), random_(seed) {}

std::string PushIdGenerator::Next() {
    std::lock_guard lock(mutex_);
    std::int64_t now = clock_();
    if (now == lastTime_) {
        int i = 11;
        for (; i >= 0 && lastRandom_[i] == 63; --i) lastRandom_[i] = 0;
        if (i >= 0) ++lastRandom_[i];  // only 64^12 keys in one millisecond would wrap
    } else {
        std::uniform_int_distribution<int> digit(0, 63);
        for (int& r : lastRandom_) r = digit(random_);
    }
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
