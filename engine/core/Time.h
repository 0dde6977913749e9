#pragma once
// Frame time as the main loop advances it. Game code reads these; the loop writes them.
namespace engine {

struct Time {
    static inline float timeScale = 1.f;        // 0 freezes game time, physics and scaled waits
    static inline float deltaTime = 0.f;         // scaled duration of this frame
    static inline float unscaledDeltaTime = 0.f;
    static inline float fixedDeltaTime = 0.02f;
    static inline double time = 0.0;             // scaled seconds since start
    static inline double unscaledTime = 0.0;
    static inline double fixedTime = 0.0;
    static inline double realtimeSinceStartup = 0.0;
    static inline long long frameCount = 0;
    static inline bool inFixedTimeStep = false;
};

}  // namespace engine
