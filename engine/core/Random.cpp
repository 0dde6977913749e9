#include "engine/core/Random.h"

#include "engine/core/MainLoop.h"

namespace engine {

namespace {

// Seeded at start-up with a fixed value so an unseeded run is still reproducible.
Random::State Initial() {
    Random::State s;
    std::uint32_t x = 0x5eed1234u;
    auto mix = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    s.s0 = mix();
    s.s1 = mix();
    s.s2 = mix();
    s.s3 = mix();
    return s;
}

Random::State g_state = Initial();

// A new run starts from the start-up state again, as a new process would.
void Hook() {
    static const bool hooked = [] {
        MainLoop::AddResetHook("random", [] { g_state = Initial(); });
        return true;
    }();
    (void)hooked;
}

}  // namespace

void Random::InitState(std::uint32_t seed) {
    Hook();
    // Spread the seed with a multiply-xorshift so that neighbouring seeds start far apart, and
    // never leave the all-zero state xorshift cannot leave.
    std::uint32_t x = seed ? seed : 0x9e3779b9u;
    auto split = [&x] {
        x += 0x9e3779b9u;
        std::uint32_t z = x;
        z = (z ^ (z >> 16)) * 0x85ebca6bu;
        z = (z ^ (z >> 13)) * 0xc2b2ae35u;
        return z ^ (z >> 16);
    };
    g_state.s0 = split();
    g_state.s1 = split();
    g_state.s2 = split();
    g_state.s3 = split();
    if ((g_state.s0 | g_state.s1 | g_state.s2 | g_state.s3) == 0) g_state.s0 = 1;
}

std::uint32_t Random::Next() {
    Hook();
    // xorshift128
    std::uint32_t t = g_state.s0 ^ (g_state.s0 << 11);
    g_state.s0 = g_state.s1;
    g_state.s1 = g_state.s2;
    g_state.s2 = g_state.s3;
    g_state.s3 = g_state.s3 ^ (g_state.s3 >> 19) ^ t ^ (t >> 8);
    return g_state.s3;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    auto pick = (static_cast<std::uint64_t>(Next()) * span) >> 32;
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(pick));
}

float Random::value() { return static_cast<float>(static_cast<double>(Next()) / 4294967295.0); }

float Random::Range(float minInclusive, float maxInclusive) {
    float t = value();
    if (t >= 1.f) return maxInclusive;  // the sum below may round just past either end
    return minInclusive + (maxInclusive - minInclusive) * t;
}

Random::State Random::state() { return g_state; }
void Random::set_state(State s) {
    if ((s.s0 | s.s1 | s.s2 | s.s3) == 0) s.s0 = 1;
    g_state = s;
}

}  // namespace engine
