#pragma once
// What the window benchmarks share: a 1280x720 window that does not hold frames to real time,
// the timed loop of draws and swaps, and the figures each reports. Besides the wall-clock rate
// they report CPU per frame: the whole process's (the software rasteriser's threads included)
// and the drawing thread's alone, which is what a frame waits for and which a busy machine
// disturbs less than the wall clock.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <string>

#include "engine/window/GameWindow.h"

namespace citybus::bench {

inline double CpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// None (and the benchmark skipped with the reason) when there is no display.
inline std::unique_ptr<engine::GameWindow> OpenBenchWindow(benchmark::State& state) {
    std::string why;
    auto window = engine::GameWindow::Open({.width = 1280, .height = 720, .title = "bench", .pace = false}, &why);
    if (!window) state.SkipWithError(("no window: " + why).c_str());
    return window;
}

inline void DrawFrames(benchmark::State& state, engine::GameWindow& window) {
    const double process0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID), thread0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state) {
        window.Draw();
        window.Present();
    }
    const double frames = static_cast<double>(state.iterations());
    if (frames > 0) {
        state.counters["cpu_ms"] = (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0) * 1e3 / frames;
        state.counters["draw_thread_ms"] = (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread0) * 1e3 / frames;
    }
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["meshes"] = window.worldDrawCalls();
    state.counters["faces"] = static_cast<double>(window.worldFacesDrawn());
    state.counters["widgets"] = window.widgetsDrawn();
}

}  // namespace citybus::bench
