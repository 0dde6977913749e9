#pragma once
// The game's one random source: seeded, so a headless run with the same seed draws the same
// numbers on every machine (no standard-library distribution, whose results vary by library).
#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(std::uint32_t seed);

    // Whole number in [min, max): max is never drawn; min when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Number in [min, max], both ends possible; the order of the two does not matter.
    static float Range(float minInclusive, float maxInclusive);
    // In [0, 1].
    static float value();

    // The state, so a caller can draw aside and put it back.
    struct State {
        std::uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        bool operator==(const State&) const = default;
    };
    static State state();
    static void set_state(State s);

private:
    static std::uint32_t Next();
};

}  // namespace engine
