#pragma once
// Slows guessing: each client address may fail a credential check a burst of times, then only
// at a steady rate. While its allowance is spent, its credential checks are refused unevaluated,
// so a right guess among them teaches nothing.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace cloud {

class FailureThrottle {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    FailureThrottle(double burst, double perSecond, Clock clock = std::chrono::steady_clock::now);

    bool Allowed(const std::string& address);  // false while the address has no failure left
    void Failed(const std::string& address);

private:
    struct Bucket {
        double left;
        std::chrono::steady_clock::time_point at;
    };
    Bucket& Refill(const std::string& address);
    std::chrono::steady_clock::duration FullAfter() const;

    double burst_, perSecond_;
    Clock clock_;
    // Once every bucket has had time to fill up again, checks skip the table and its lock.
    std::atomic<std::chrono::steady_clock::rep> lastFailure_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace cloud
