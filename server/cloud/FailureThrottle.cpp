/*
 * Keeps one token bucket per address: Failed takes a token, time gives perSecond_ of them back up
 * to burst_, and Allowed asks for one whole token without taking it. Both reach the table through
 * Refill, which must run with mutex_ held because it changes the table and returns a reference
 * into it.
 */
#include "server/cloud/FailureThrottle.h"

#include <algorithm>

namespace cloud {

FailureThrottle::FailureThrottle(double burst, double perSecond, Clock clock)
    : burst_(burst), perSecond_(perSecond), clock_(std::move(clock)), lastFailure_(clock_().time_since_epoch().count()) {
    // Dated back by a full refill time, so a new throttle starts as if no failure were recent.
    lastFailure_ = (clock_() - FullAfter()).time_since_epoch().count();
}

std::chrono::steady_clock::duration FailureThrottle::FullAfter() const {
    // A burst of 10 at 0.5 per second gives 20 s; the extra millisecond covers the fraction the
    // cast cuts off.
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(burst_ / perSecond_)) +
           std::chrono::milliseconds(1);
}

FailureThrottle::Bucket& FailureThrottle::Refill(const std::string& address) {
    const auto now = clock_();
    // Full buckets hold nothing worth keeping; dropping them bounds the table under many addresses.
    if (buckets_.size() > 100000) {
        // A bucket dropped here is recreated full below, the same value a refill would give it.
        std::erase_if(buckets_, [&](const auto& entry) {
            const double seconds = std::chrono::duration<double>(now - entry.second.at).count();
            return entry.second.left + seconds * perSecond_ >= burst_;
        });
    }
    auto [it, fresh] = buckets_.try_emplace(address, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!fresh) {
        const double seconds = std::chrono::duration<double>(now - b.at).count();
        b.left = std::min(burst_, b.left + std::max(0.0, seconds) * perSecond_);
        b.at = now;
    }
    return b;
}

bool FailureThrottle::Allowed(const std::string& address) {
    const auto last = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(lastFailure_.load()));
    if (clock_() - last > FullAfter()) return true;
    std::lock_guard lock(mutex_);
    return Refill(address).left >= 1.0;
}

void FailureThrottle::Failed(const std::string& address) {
    std::lock_guard lock(mutex_);
    lastFailure_ = clock_().time_since_epoch().count();
    Bucket& b = Refill(address);
    b.left = std::max(0.0, b.left - 1.0);
}

}  // namespace cloud
