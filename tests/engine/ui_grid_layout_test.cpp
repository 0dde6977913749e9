// A grid lays shown children out in rows of its columns, sharing its width, from the top left.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/CanvasLayout.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/UI.h"
#include "tests/support/EngineTest.h"

namespace citybus::test {
namespace {

using namespace engine;

class GridLayoutTest : public EngineTest {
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

TEST_F(GridLayoutTest, ShownChildrenFillRowsLeftToRightAndShareTheWidth) {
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
