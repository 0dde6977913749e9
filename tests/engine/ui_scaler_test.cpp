/*
 * Checks the scale factor that a canvas scaler gives its canvas for a 1920x1080 reference layout.
 * One canvas serves the whole table: each row sets a screen size and match settings, steps a
 * frame, then compares the factor, the canvas rectangle and the transform's scale.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainLoop.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

class CanvasScalerTest : public citybus::test::EngineTest {
protected:
    // The resolution is shared static state, so it goes back to 1920x1080 for whichever test runs
    // next.
    void TearDown() override {
        Screen::SetResolution(1920, 1080, true);
        EngineTest::TearDown();
    }
};

TEST_F(CanvasScalerTest, ScalesTheReferenceLayoutToTheScreen) {
    struct Row {
        int w, h;
        float match;
        CanvasScaler::ScreenMatchMode mode;
        float factor;
    };
    // At 3840x1080 the width ratio is 2 and the height ratio 1; a match of 0.5 gives their
    // geometric mean, sqrt(2) = 1.414. Expand takes the smaller ratio, Shrink the larger.
    const Row rows[] = {
        {1920, 1080, 0.f, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.f},
        {960, 540, 0.5f, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f},
        {2400, 1080, 0.f, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.25f},
        {2400, 1080, 1.f, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.f},
        {3840, 1080, 0.5f, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.41421356f},
        {2400, 1080, 0.f, CanvasScaler::ScreenMatchMode::Expand, 1.f},
        {2400, 1080, 0.f, CanvasScaler::ScreenMatchMode::Shrink, 1.25f},
    };
    GameObject* go = GameObject::Create("canvas");
    go->AddComponent<RectTransform>();
    auto* canvas = go->AddComponent<Canvas>();
    auto* scaler = go->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1920, 1080};
    for (const Row& r : rows) {
        Screen::SetResolution(r.w, r.h, true);
        scaler->matchWidthOrHeight = r.match;
        scaler->screenMatchMode = r.mode;
        MainLoop::Step();
        EXPECT_NEAR(canvas->scaleFactor, r.factor, 1e-5f) << r.w << "x" << r.h << " match " << r.match;
        Rect rect = go->GetComponent<RectTransform>()->rect();
        // At 2400 wide with factor 1.25 the rectangle is 1920 units wide, and 1920 * 1.25 = 2400.
        EXPECT_NEAR(rect.width * canvas->scaleFactor, static_cast<float>(r.w), 1e-2f) << "the canvas still covers the screen";
        EXPECT_NEAR(go->transform()->localScale().x, r.factor, 1e-5f);
    }
    // Disabling puts the factor back to 1 at once, with no step in between.
    scaler->set_enabled(false);
    EXPECT_EQ(canvas->scaleFactor, 1.f);
}

}  // namespace
