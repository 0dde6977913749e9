#pragma once
// What the citybus-cloud benchmarks share: loops that each open their connection first and then
// all start together, run for a fixed time and report their latencies.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <latch>
#include <thread>
#include <utility>
#include <vector>

namespace citybus::bench {

using Clock = std::chrono::steady_clock;

// How long each load runs once every client is connected.
constexpr std::chrono::milliseconds kMeasure{3000};

inline double Percentile(const std::vector<double>& sorted, double q) {
    if (sorted.empty()) return 0;
    return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))];
}

inline double MicrosSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// One client's loop: step(i) is timed again and again until the time is up (false counts as an
// error), with pause between steps, untimed.
struct Loop {
    std::function<bool(int i)> step;
    std::chrono::milliseconds pause{0};
};

struct TimedRun {
    std::vector<std::vector<double>> latencies;  // per loop, in microseconds, sorted
    double seconds = 0;
    std::int64_t errors = 0;

    // The latencies of loops [from, to) together, sorted.
    std::vector<double> Of(std::size_t from, std::size_t to) const {
        std::vector<double> all;
        for (std::size_t i = from; i < to && i < latencies.size(); ++i)
            all.insert(all.end(), latencies[i].begin(), latencies[i].end());
        std::sort(all.begin(), all.end());
        return all;
    }
};

// open(index) runs on the loop's own thread before the clock starts (connect, warm up) and returns
// the loop; a loop whose opening failed returns no step and counts one error.
inline TimedRun RunTimed(int loops, std::chrono::milliseconds measure, const std::function<Loop(int index)>& open) {
    TimedRun run;
    run.latencies.resize(static_cast<std::size_t>(loops));
    std::atomic<std::int64_t> errors{0};
    std::latch ready(loops + 1);
    std::atomic<bool> go{false}, stop{false};
    std::vector<std::thread> threads;
    for (int index = 0; index < loops; ++index) {
        threads.emplace_back([&, index] {
            Loop loop = open(index);
            std::vector<double>& mine = run.latencies[static_cast<std::size_t>(index)];
            mine.reserve(100000);
            ready.count_down();
            if (!loop.step) {
                ++errors;
                return;
            }
            while (!go) std::this_thread::yield();
            for (int i = 0; !stop; ++i) {
                const auto start = Clock::now();
                if (!loop.step(i)) ++errors;
                mine.push_back(MicrosSince(start));
                if (loop.pause.count() > 0) std::this_thread::sleep_for(loop.pause);
            }
            std::sort(mine.begin(), mine.end());
        });
    }
    ready.arrive_and_wait();
    const auto began = Clock::now();
    go = true;
    std::this_thread::sleep_for(measure);
    stop = true;
    run.seconds = std::chrono::duration<double>(Clock::now() - began).count();
    for (auto& t : threads) t.join();
    run.errors = errors;
    return run;
}

}  // namespace citybus::bench
