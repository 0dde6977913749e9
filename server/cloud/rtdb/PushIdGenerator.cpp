#include "server/cloud/rtdb/PushIdGenerator.h"

#include <chrono>

namespace cloud {

PushIdGenerator::PushIdGenerator(Digits digits) : random_(std::random_device{}()), digits_(std::move(digits)) {
    if (!digits_) digits_ = [this] { return std::uniform_int_distribution<int>(0, 63)(random_); };
}

std::string PushIdGenerator::Next() {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return NextAt(now.count());
}

std::string PushIdGenerator::NextAt(std::int64_t millis) {
    std::lock_guard lock(mutex_);
    // A clock that steps back must not make a later id sort first.
    if (millis < lastMillis_) millis = lastMillis_;
    bool sameMillisecond = millis == lastMillis_;
    if (sameMillisecond) {
        int i = 11;
        while (i >= 0 && lastRandom_[static_cast<std::size_t>(i)] == 63) lastRandom_[static_cast<std::size_t>(i--)] = 0;
        if (i < 0) {
            // Every id of this millisecond is used up: borrow the next one.
            ++millis;
            sameMillisecond = false;
        } else {
            ++lastRandom_[static_cast<std::size_t>(i)];
        }
    }
    if (!sameMillisecond)
        for (auto& r : lastRandom_) r = digits_();
    lastMillis_ = millis;

    std::string id(20, '-');
    std::int64_t t = millis;
    for (int i = 7; i >= 0; --i) {
        id[static_cast<std::size_t>(i)] = kAlphabet[t % 64];
        t /= 64;
    }
    for (std::size_t i = 0; i < 12; ++i) id[8 + i] = kAlphabet[lastRandom_[i]];
    return id;
}

}  // namespace cloud
