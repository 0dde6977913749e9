// Columns and rows stack the shown children of a UI object and leave the other coordinate alone;
// a grid lays them out in rows of its columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/CanvasLayout.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/UI.h"
#include "tests/support/EngineTest.h"

namespace citybus::test {
namespace {

using namespace engine;

class LayoutGroupTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetResolution(800, 600, true);
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>();
    }
    GameObject* Node(const std::string& name, GameObject* parent, Vector2 size) {
        auto* go = GameObject::Create(name, parent->transform());
        go->AddComponent<RectTransform>()->set_sizeDelta(size);
        return go;
    }
    static Rect On(GameObject* go) { return CanvasLayout::ScreenRect(go->GetComponent<RectTransform>()); }
    GameObject* canvas = nullptr;
};

TEST_F(LayoutGroupTest, AColumnStacksShownChildrenFromTheTopAndANestedOneFitsItsContent) {
    // A screen panel over the whole canvas.
    GameObject* screen = Node("Screen", canvas, {0, 0});
    auto* srt = screen->GetComponent<RectTransform>();
    srt->set_anchorMin({0, 0});
    srt->set_anchorMax({1, 1});
    auto* column = screen->AddComponent<VerticalLayoutGroup>();
    column->padding = 10;
    column->spacing = 5;
    column->controlChildSize = true;
    GameObject* title = Node("Title", screen, {100, 30});
    GameObject* hidden = Node("Hidden", screen, {100, 500});
    hidden->SetActive(false);
    GameObject* group = Node("Group", screen, {100, 0});
    group->AddComponent<VerticalLayoutGroup>()->fitContent = true;
    GameObject* a = Node("A", group, {50, 20});
    GameObject* b = Node("B", group, {50, 40});
    GameObject* last = Node("Last", screen, {100, 10});
    MainLoop::Step();

    // Screen y is up: the title's top edge is the padding below the screen's top.
    const Rect t = On(title);
    EXPECT_FLOAT_EQ(t.yMax(), 600 - 10);
    EXPECT_FLOAT_EQ(t.height, 30);
    EXPECT_FLOAT_EQ(t.width, 800) << "the column sizes its children across";
    EXPECT_FLOAT_EQ(t.xMin(), 0);
    const Rect g = On(group);
    EXPECT_FLOAT_EQ(g.yMax(), t.yMin() - 5) << "the switched-off child takes no room";
    EXPECT_FLOAT_EQ(g.height, 20 + 8 + 40) << "a nested column is as tall as its content";
    EXPECT_FLOAT_EQ(On(a).yMax(), g.yMax());
    EXPECT_FLOAT_EQ(On(b).yMax(), On(a).yMin() - 8);
    EXPECT_FLOAT_EQ(On(b).width, 50) << "a column only sizes children when asked";
    EXPECT_FLOAT_EQ(On(last).yMax(), g.yMin() - 5);

    // Shown again, the hidden child takes its place and pushes the rest down.
    hidden->SetActive(true);
    MainLoop::Step();
    EXPECT_FLOAT_EQ(On(hidden).yMax(), t.yMin() - 5);
    EXPECT_FLOAT_EQ(On(group).yMax(), On(hidden).yMin() - 5);
}

TEST_F(LayoutGroupTest, AColumnKeepsASlidingChildsSidewaysPositionAndARowKeepsItsWidth) {
    GameObject* screen = Node("Screen", canvas, {400, 600});
    auto* column = screen->AddComponent<VerticalLayoutGroup>();
    column->controlChildSize = true;
    GameObject* sliding = Node("Sliding", screen, {100, 50});
    GameObject* row = Node("Row", screen, {100, 40});
    auto* across = row->AddComponent<HorizontalLayoutGroup>();
    across->fitContent = true;
    across->controlChildSize = true;
    across->spacing = 4;
    GameObject* left = Node("Left", row, {30, 10});
    GameObject* right = Node("Right", row, {60, 10});
    MainLoop::Step();
    const float centre = On(sliding).center().x;

    sliding->GetComponent<RectTransform>()->set_anchoredPosition({250, 0});
    MainLoop::Step();
    EXPECT_FLOAT_EQ(On(sliding).center().x, centre + 250) << "a tween may move it sideways";
    EXPECT_FLOAT_EQ(On(sliding).yMax(), 600) << "but the column keeps its height in line";

    EXPECT_FLOAT_EQ(On(row).width, 30 + 4 + 60) << "the row's own width, not the column's";
    EXPECT_FLOAT_EQ(On(left).height, 40) << "a row sizes its children's height";
    EXPECT_FLOAT_EQ(On(left).xMin(), On(row).xMin());
    EXPECT_FLOAT_EQ(On(right).xMin(), On(left).xMax() + 4);
}

TEST_F(LayoutGroupTest, AGridFillsRowsLeftToRightWithShownChildrenSharingItsWidth) {
    GameObject* panel = Node("Panel", canvas, {420, 300});  // centred: x 190..610, y 150..450
    auto* grid = panel->AddComponent<GridLayoutGroup>();
    grid->columns = 2;
    grid->cellHeight = 40;
    grid->spacing = {20, 10};
    grid->padding = 10;
    std::vector<GameObject*> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(Node("Cell" + std::to_string(i), panel, {999, 7}));
    GameObject* hidden = Node("Hidden", panel, {50, 50});
    hidden->transform()->SetSiblingIndex(1);
    hidden->SetActive(false);
    MainLoop::Step();

    struct Want {
        int cell;
        float x, top;
    };
    // Each cell (420 - 2 * 10 - 20) / 2 = 190 wide; rows 40 tall, 10 apart.
    for (Want w : {Want{0, 200, 440}, Want{1, 410, 440}, Want{2, 200, 390}, Want{3, 410, 390}, Want{4, 200, 340}}) {
        const Rect r = On(cells[static_cast<size_t>(w.cell)]);
        EXPECT_FLOAT_EQ(r.xMin(), w.x) << "cell " << w.cell;
        EXPECT_FLOAT_EQ(r.yMax(), w.top) << "cell " << w.cell;
        EXPECT_FLOAT_EQ(r.width, 190) << "cell " << w.cell;
        EXPECT_FLOAT_EQ(r.height, 40) << "cell " << w.cell;
    }

    // Shown again, the child takes its turn and the ones after it move on a cell.
    hidden->SetActive(true);
    MainLoop::Step();
    EXPECT_FLOAT_EQ(On(hidden).xMin(), 410);
    EXPECT_FLOAT_EQ(On(cells[1]).xMin(), 200);
    EXPECT_FLOAT_EQ(On(cells[1]).yMax(), 390);
}
}  // namespace
}  // namespace citybus::test
