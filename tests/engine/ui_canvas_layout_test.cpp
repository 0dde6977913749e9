#include <gtest/gtest.h>

#include <string>

#include "engine/ui/CanvasLayout.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UI.h"
#include "tests/support/EngineTest.h"
#include "tests/support/UiBoxes.h"

using namespace engine;

namespace {

class CanvasLayoutTest : public citybus::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetResolution(800, 600, true);
    }
    GameObject* MakeCanvas(const std::string& name, int order) { return citybus::test::MakeCanvas(name, order); }
    // A box of `size` whose anchors and pivot sit at `corner`, `offset` in from it.
    template <class G = Image>
    GameObject* Box(const std::string& name, GameObject* parent, Vector2 corner, Vector2 offset, Vector2 size) {
        GameObject* go = citybus::test::CornerBox(name, parent, corner, offset, size)->gameObject();
        go->AddComponent<G>();
        return go;
    }
};

TEST_F(CanvasLayoutTest, AnchoredBoxesStandAtTheirCornersAndReflowOnResize) {
    auto* canvas = MakeCanvas("Hud", 0);
    auto* topRight = Box("Coins", canvas, {1, 1}, {-10, -20}, {100, 40});
    auto* centre = Box("Title", canvas, {0.5f, 0.5f}, {0, 0}, {200, 50});
    auto rectOf = [](GameObject* go) { return CanvasLayout::ScreenRect(go->GetComponent<RectTransform>()); };

    EXPECT_EQ(rectOf(topRight), Rect(690, 540, 100, 40));
    EXPECT_EQ(rectOf(centre), Rect(300, 275, 200, 50));

    CanvasLayout::ResizeScreen(1000, 500);
    EXPECT_EQ(rectOf(topRight), Rect(890, 440, 100, 40));
    EXPECT_EQ(rectOf(centre), Rect(400, 225, 200, 50));
    EXPECT_EQ(topRight->GetComponent<RectTransform>()->anchoredPosition(), Vector2(-10, -20));
}

TEST_F(CanvasLayoutTest, ScaledCanvasKeepsAnchoredPositionsInReferenceUnitsAcrossAResize) {
    auto* canvas = MakeCanvas("Hud", 0);
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {400, 300};
    scaler->Apply();
    auto* coins = Box("Coins", canvas, {1, 1}, {-10, -20}, {100, 40});
    auto rectOf = [&] { return CanvasLayout::ScreenRect(coins->GetComponent<RectTransform>()); };
    EXPECT_EQ(rectOf(), Rect(580, 480, 200, 80));  // twice the reference size on 800 x 600

    CanvasLayout::ResizeScreen(1200, 900);
    EXPECT_EQ(rectOf(), Rect(870, 720, 300, 120));
    EXPECT_EQ(coins->GetComponent<RectTransform>()->anchoredPosition(), Vector2(-10, -20));
}

TEST_F(CanvasLayoutTest, RaycastFindsTheTopmostTargetByCanvasOrderThenSiblingOrder) {
    auto* low = MakeCanvas("Low", 0);
    auto* high = MakeCanvas("High", 5);
    auto* button = Box("Start", low, {0, 0}, {0, 0}, {200, 200});
    button->AddComponent<Button>();
    auto* label = Box<Text>("Label", button, {0, 0}, {10, 10}, {50, 20});
    auto* popup = Box("Popup", high, {0, 0}, {150, 150}, {100, 100});

    struct Case {
        Vector2 at;
        GameObject* expected;
    };
    for (const auto& c : {Case{{5, 5}, button}, Case{{15, 15}, label}, Case{{160, 160}, popup},
                          Case{{300, 300}, nullptr}}) {
        EXPECT_EQ(CanvasLayout::Raycast(c.at), c.expected) << c.at.x << "," << c.at.y;
    }

    // The popup stops taking the pointer in each of these ways, and the button behind it shows.
    popup->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(CanvasLayout::Raycast({160, 160}), button);
    popup->GetComponent<Image>()->raycastTarget = true;
    popup->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(CanvasLayout::Raycast({160, 160}), button);
    popup->GetComponent<CanvasGroup>()->blocksRaycasts = true;
    high->GetComponent<Canvas>()->set_enabled(false);
    EXPECT_EQ(CanvasLayout::Raycast({160, 160}), button);
    high->GetComponent<Canvas>()->set_enabled(true);
    popup->SetActive(false);
    EXPECT_EQ(CanvasLayout::Raycast({160, 160}), button);

    // Sorting order, not creation order, decides.
    high->GetComponent<Canvas>()->sortingOrder = -1;
    popup->SetActive(true);
    EXPECT_EQ(CanvasLayout::Raycast({160, 160}), button);
}

TEST_F(CanvasLayoutTest, ScrollViewClipsWhatLiesOutsideItsViewport) {
    auto* canvas = MakeCanvas("Menu", 0);
    auto* view = Box("List", canvas, {0, 0}, {0, 0}, {100, 100});
    view->AddComponent<ScrollRect>();
    auto* row = Box("Row", view, {0, 0}, {0, 80}, {100, 60});  // half of it above the viewport
    EXPECT_EQ(CanvasLayout::ClipRect(row->GetComponent<Image>()), Rect(0, 0, 100, 100));
    EXPECT_EQ(CanvasLayout::Raycast({50, 90}), row);
    EXPECT_EQ(CanvasLayout::Raycast({50, 120}), nullptr);
}

}  // namespace
