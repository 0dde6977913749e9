#pragma once
// The time a server reads, injectable so tests can age tokens and codes without sleeping.
#include <atomic>
#include <chrono>
#include <filesystem>

namespace server {

class Clock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    virtual ~Clock() = default;
    virtual TimePoint Now() const = 0;
    long long NowMs() const;
    long long NowSeconds() const;

    static const Clock& System();  // the wall clock
};

// Stands still until moved; safe to move from one thread while others read it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(TimePoint start = std::chrono::system_clock::now());
    TimePoint Now() const override;
    void Set(TimePoint t);
    void Advance(std::chrono::milliseconds by);

private:
    std::atomic<long long> ms_;
};

// The wall clock plus the whole seconds written in a file (missing or unreadable: plus nothing).
// A test that runs the server as a separate process moves the server's time by writing the file.
class OffsetFileClock final : public Clock {
public:
    explicit OffsetFileClock(std::filesystem::path file);
    TimePoint Now() const override;

private:
    std::filesystem::path file_;
};

}  // namespace server
