/*
 * Compares the easing curves with a table of known points, then checks rules that hold for whole
 * groups of curves: exact ends, clamped progress, no jump near the ends, and symmetry of the
 * in-out curves. Evaluate takes a curve and a progress and keeps no state here, so the tests need
 * no engine.
 */
#include <gtest/gtest.h>

#include "packages/tween/Ease.h"

using tween::Ease;
using tween::Easing;

namespace {

struct EaseCase {
    Ease ease;
    float t;
    // May lie outside 0 to 1, since the back and elastic curves overshoot.
    float expected;
};

// Values worked out from the published equations, not from this code.
const EaseCase kCases[] = {
    {Ease::Linear, 0.25f, 0.25f},
    {Ease::InSine, 0.5f, 0.2928932f},
    {Ease::OutSine, 0.5f, 0.7071068f},
    {Ease::InOutSine, 0.25f, 0.1464466f},
    {Ease::InQuad, 0.5f, 0.25f},
    {Ease::OutQuad, 0.5f, 0.75f},
    {Ease::InOutQuad, 0.25f, 0.125f},
    {Ease::InOutQuad, 0.75f, 0.875f},
    {Ease::InCubic, 0.5f, 0.125f},
    {Ease::OutCubic, 0.5f, 0.875f},
    {Ease::InOutCubic, 0.25f, 0.0625f},
    {Ease::InQuart, 0.5f, 0.0625f},
    {Ease::OutQuint, 0.5f, 0.96875f},
    {Ease::InExpo, 0.5f, 0.03125f},
    {Ease::OutExpo, 0.5f, 0.96875f},
    {Ease::InCirc, 0.5f, 0.1339746f},
    {Ease::InBack, 0.5f, -0.0876975f},
    {Ease::OutBack, 0.5f, 1.0876975f},
    {Ease::InOutBack, 0.25f, -0.0996818f},
    {Ease::OutBounce, 0.2f, 0.3025f},
    {Ease::OutBounce, 0.5f, 0.765625f},
    {Ease::InBounce, 0.5f, 0.234375f},
    {Ease::InOutBounce, 0.25f, 0.1171875f},
    {Ease::InElastic, 0.5f, -0.015625f},
    {Ease::OutElastic, 0.5f, 1.015625f},
};

}  // namespace

TEST(TweenEase, KeyPointsOfEachFamily) {
    for (const auto& c : kCases)
        EXPECT_NEAR(Easing::Evaluate(c.ease, c.t), c.expected, 1e-5f)
            << "ease " << static_cast<int>(c.ease) << " at " << c.t;
}

TEST(TweenEase, EveryCurveStartsAtZeroAndEndsAtOneAndClampsProgress) {
    // Walks the enum by number, so its values must stay contiguous, and a curve placed after
    // InOutBounce would not be visited.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        auto ease = static_cast<Ease>(e);
        EXPECT_EQ(Easing::Evaluate(ease, 0.f), 0.f) << e;
        EXPECT_EQ(Easing::Evaluate(ease, 1.f), 1.f) << e;
        EXPECT_EQ(Easing::Evaluate(ease, -3.f), 0.f) << e;
        EXPECT_EQ(Easing::Evaluate(ease, 7.f), 1.f) << e;
        // Continuous at the ends: no jump just before 1 or just after 0.
        EXPECT_NEAR(Easing::Evaluate(ease, 0.99999f), 1.f, 0.01f) << e;
        // The margin of 0.01 leaves room for steep curves: InCirc at 0.99999 is still only about
        // 0.9955.
        EXPECT_NEAR(Easing::Evaluate(ease, 0.00001f), 0.f, 0.01f) << e;
    }
}

TEST(TweenEase, InOutCurvesAreSymmetric) {
    // The two halves mirror each other: InOutQuad gives 0.18 at 0.3 and 0.82 at 0.7.
    for (Ease e : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutBack, Ease::InOutBounce, Ease::InOutExpo})
        for (float t : {0.1f, 0.3f, 0.45f})
            EXPECT_NEAR(Easing::Evaluate(e, t) + Easing::Evaluate(e, 1.f - t), 1.f, 1e-4f) << static_cast<int>(e);
}
