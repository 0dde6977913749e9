/*
 * Small stateless numeric helpers that build on one another: both interpolations with a limited
 * fraction go through Clamp01, and RoundToInt leaves ties to Round.
 */
#pragma once
// Float helpers with the engine's rounding and clamping rules.
#include <algorithm>
#include <cmath>

namespace engine {

struct Mathf {
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Deg2Rad = PI / 180.f;
    static constexpr float Rad2Deg = 180.f / PI;
    static float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
    static float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
    static int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Equal ends would divide by zero, so they answer 0 whatever v is. Descending ends work:
    // InverseLerp(10, 0, 2.5) is -7.5 / -10 = 0.75.
    static float InverseLerp(float a, float b, float v) { return a == b ? 0.f : Clamp01((v - a) / (b - a)); }
    static bool Approximately(float a, float b) {
        return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
    }
    static float MoveTowards(float cur, float target, float maxDelta) {
        return std::fabs(target - cur) <= maxDelta ? target : cur + (target > cur ? maxDelta : -maxDelta);
    }
    // floor wraps negative input upward: Repeat(-1, 360) is -1 + 360 = 359. The clamp catches
    // rounding error at the ends.
    static float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.f, length); }
    // Nearest whole number, a half going to the even neighbour (2.5 gives 2, 3.5 gives 4).
    static float Round(float v) {
        // In float, 0.49999997 + 0.5 would already round to 1; double keeps the sum below it.
        double d = v;
        double r = std::floor(d + 0.5);
        if (r - d == 0.5 && std::fmod(r, 2.0) != 0.0) r -= 1.0;
        return static_cast<float>(r);
    }
    static int RoundToInt(float v) { return static_cast<int>(Round(v)); }
};

}  // namespace engine
