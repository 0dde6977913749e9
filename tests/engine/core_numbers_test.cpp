/*
 * Checks the value helpers that need no scene: number patterns and composite texts, rounding,
 * random draws and colour gradients. Most tests here are tables or plain calls with exact results,
 * and they use the bare TEST macro since no fixture is needed. Random and MainLoop hold
 * process-wide state, so the random test seeds, resets or restores that state before each
 * comparison that depends on it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/MainLoop.h"
#include "engine/core/Math.h"
#include "engine/core/NumberFormat.h"
#include "engine/core/Random.h"
#include "engine/media/Gradient.h"

using namespace engine;

namespace {

TEST(NumberFormat, PatternsAsThePlayerReadsThem) {
    struct Row {
        double value;
        // Picks the float or double overload. The value is stored as double and narrowed for the
        // float rows.
        bool isFloat;
        const char* pattern;
        const char* shown;
    };
    // Halves go away from zero: 2.5 gives "3" and -2.5 gives "-3". As a float, 0.45 lies slightly
    // below 0.45 yet must show as "0.5", so its exact binary value cannot decide the rounding. A
    // result that rounds to zero loses its minus sign, and "%" is plain text that does not
    // multiply by 100.
    const Row rows[] = {
        {5, false, "00", "05"},        {0, false, "00", "00"},        {9999, false, "00", "9999"},
        {-7, false, "00", "-07"},      {84.6, true, "0", "85"},       {84.4, true, "0", "84"},
        {2.5, true, "0", "3"},         {-2.5, true, "0", "-3"},       {0.45, true, "0.0", "0.5"},
        {0.25, true, "0.0", "0.3"},    {1, true, "0.0", "1.0"},       {0.96, true, "0.0", "1.0"},
        {-0.04, true, "0.0", "0.0"},   {59.97, false, "0.0", "60.0"}, {16.7f, true, "0.", "17"},
        {12.5, true, "00.##", "12.5"}, {3, true, "00.##", "03"},      {1234.5678, false, "00.##", "1234.57"},
        {0.5, true, "#.0", ".5"},      {42, false, "00%", "42%"},     {1e-9, false, "0.0", "0.0"},
    };
    for (const Row& r : rows) {
        std::string got = r.isFloat ? NumberFormat::Format(static_cast<float>(r.value), r.pattern)
                                    : NumberFormat::Format(r.value, r.pattern);
        EXPECT_EQ(got, r.shown) << r.value << " as \"" << r.pattern << "\"";
    }
    EXPECT_EQ(NumberFormat::Format(5, "0.0"), "5.0") << "a whole number with a fraction pattern";
}

TEST(NumberFormat, CompositeTextsOfTheGame) {
    EXPECT_EQ(NumberFormat::Composite("{0:00}:{1:00}", 2, 5), "02:05");
    EXPECT_EQ(NumberFormat::Composite("Ferry leaves in {0:00}:{1:00}", 0, 59), "Ferry leaves in 00:59");
    EXPECT_EQ(NumberFormat::Composite("{0:0.0} ms ({1:0.} fps)", 16.6667f, 59.9999f), "16.7 ms (60 fps)");
    EXPECT_EQ(NumberFormat::Composite("{0} min", 45), "45 min");
    EXPECT_EQ(NumberFormat::Composite("{0} KM", 12.5f), "12.5 KM");
    EXPECT_EQ(NumberFormat::Composite("{0} KM", 0.1f), "0.1 KM") << "a float in its shortest form";
    // A doubled brace stands for one literal brace, so this reads as "{", the argument, "}".
    EXPECT_EQ(NumberFormat::Composite("{{{0}}}", std::string("x")), "{x}");
    EXPECT_EQ(NumberFormat::Composite("{1}{0}", "a", "b"), "ba");
    // In turn: an unclosed item, an index past the single argument, an index that is no number, a
    // lone closing brace and an empty item.
    for (const char* bad : {"{0", "{1}", "{x}", "}", "{}"})
        EXPECT_THROW(NumberFormat::Composite(bad, 1), std::invalid_argument) << bad;
}

TEST(Mathf, RoundsHalvesToEven) {
    // Unlike NumberFormat, a half goes to the even neighbour: 1.5 and 2.5 both give 2. The floats
    // right beside 2.5 are no longer halves and go to 2 and 3.
    const float in[] = {0.5f, 1.5f, 2.5f, -0.5f, -1.5f, 2.4999998f, 2.5000002f, 7.f};
    const int out[] = {0, 2, 2, 0, -2, 2, 3, 7};
    for (size_t i = 0; i < std::size(in); ++i) EXPECT_EQ(Mathf::RoundToInt(in[i]), out[i]) << in[i];
}

TEST(Random, SeededDrawsRepeatAndStayInRange) {
    // Seeds first, then mixes int and float draws, so the result depends on the seed alone and
    // covers both overloads sharing one sequence.
    auto draw = [](std::uint32_t seed) {
        Random::InitState(seed);
        std::vector<float> v;
        for (int i = 0; i < 200; ++i) {
            v.push_back(static_cast<float>(Random::Range(3, 8)));
            v.push_back(Random::Range(-1.f, 2.f));
        }
        return v;
    };
    EXPECT_EQ(draw(42), draw(42));
    EXPECT_NE(draw(42), draw(43));

    Random::InitState(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int n = Random::Range(3, 8);
        ASSERT_GE(n, 3);
        ASSERT_LT(n, 8) << "the maximum is never drawn";
        seen.insert(n);
        float f = Random::Range(-1.f, 2.f);
        ASSERT_GE(f, -1.f);
        ASSERT_LE(f, 2.f);
    }
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(Random::Range(5, 5), 5) << "an empty range gives its minimum";
    // A reversed range gives its first argument, like the empty one. The next check takes a range
    // of one value at the very bottom of int.
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::min() + 1),
              std::numeric_limits<int>::min());

    MainLoop::Reset();
    int first = Random::Range(0, 1 << 30);
    // Moves the sequence further on, so the comparison holds only if Reset puts the generator
    // back. The range of 2^30 makes a chance match very unlikely.
    Random::Range(0, 10);
    MainLoop::Reset();
    EXPECT_EQ(Random::Range(0, 1 << 30), first) << "a new run draws what a new process would";

    Random::State s = Random::state();
    int a = Random::Range(0, 1000);
    Random::set_state(s);
    EXPECT_EQ(Random::Range(0, 1000), a);
}

TEST(Gradient, BlendsBetweenKeysAndHoldsAtTheEnds) {
    Gradient g;
    EXPECT_EQ(g.Evaluate(0.3f), Color::white()) << "no keys: white";
    // Colour and alpha have separate key lists, each entry a value and its time. The colour keys
    // are given in reverse order of time.
    g.SetKeys({{Color(0, 0, 1), 0.8f}, {Color(1, 0, 0), 0.2f}}, {{1.f, 0.f}, {0.f, 1.f}});
    EXPECT_EQ(g.colorKeys().front().time, 0.2f) << "keys are sorted";
    EXPECT_EQ(g.Evaluate(0.f), Color(1, 0, 0, 1));
    EXPECT_EQ(g.Evaluate(1.f), Color(0, 0, 1, 0));
    // Colour is (0.5 - 0.2) / (0.8 - 0.2) = 0.5 of the way from red to blue; alpha is halfway
    // between its keys at 0 and 1.
    Color mid = g.Evaluate(0.5f);
    EXPECT_NEAR(mid.r, 0.5f, 1e-6f);
    EXPECT_NEAR(mid.b, 0.5f, 1e-6f);
    EXPECT_NEAR(mid.a, 0.5f, 1e-6f);
    EXPECT_EQ(g.Evaluate(7.f), g.Evaluate(1.f)) << "time is clamped";
    g.mode = GradientMode::Fixed;
    // The first colour key not before 0.5 is the blue one at 0.8.
    EXPECT_EQ(g.Evaluate(0.5f).b, 1.f) << "fixed: the key at or after the time";
}

}  // namespace
