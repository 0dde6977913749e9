/*
 * Checks the geometry of RectTransform, text measuring, lookup of children by path and the text
 * dump of a UI tree. The fixture puts a root canvas on a 1920 x 1080 screen, and the tests hang
 * objects below it. Sizes and positions are read straight after they are set, without running a
 * frame, so they must be up to date at once. Local positions are measured from the parent's pivot,
 * which is the centre unless a test moves it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/media/Sprite.h"
#include "engine/media/Texture2D.h"
#include "engine/ui/UI.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

class UILayout : public citybus::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetResolution(1920, 1080, true);
        root = GameObject::Create("Canvas");
        root->AddComponent<Canvas>();
        rootRect = root->AddComponent<RectTransform>();
    }
    // Inside this fixture and its tests the plain name Rect means this helper, not the engine's
    // rectangle type.
    RectTransform* Rect(const std::string& name, Transform* parent) {
        return GameObject::Create(name, parent)->AddComponent<RectTransform>();
    }
    GameObject* root = nullptr;
    RectTransform* rootRect = nullptr;
};

TEST_F(UILayout, RootCanvasSpansTheScreenAndStretchedChildrenTakeTheirShare) {
    EXPECT_FLOAT_EQ(rootRect->width(), 1920.f);
    EXPECT_FLOAT_EQ(rootRect->height(), 1080.f);
    auto* stretched = Rect("Gps", root->transform());
    stretched->set_anchorMin({0, 0});
    stretched->set_anchorMax({1, 1});
    // On a stretched rect the offsets are the distances of its corners from the anchors, so zero
    // for both puts its edges on the parent's and leaves a sizeDelta of zero.
    stretched->set_offsetMin({0, 0});
    stretched->set_offsetMax({0, 0});
    stretched->set_anchoredPosition({0, 0});
    EXPECT_FLOAT_EQ(stretched->width(), 1920.f);
    EXPECT_FLOAT_EQ(stretched->height(), 1080.f);
    EXPECT_EQ(stretched->sizeDelta(), Vector2(0, 0));

    auto* half = Rect("Half", stretched->transform());
    half->set_anchorMin({0, 0});
    half->set_anchorMax({0.5f, 1});
    // On a stretched axis sizeDelta is added to the span between the anchors: half of 1920 is 960,
    // less 20 gives 940. With the pivot in the middle, the rect starts at -470.
    half->set_sizeDelta({-20, 0});
    EXPECT_FLOAT_EQ(half->width(), 940.f);
    EXPECT_FLOAT_EQ(half->rect().x, -470.f) << "the rect lies around the pivot";
}

TEST_F(UILayout, AnchoredPositionAndLocalPositionAgree) {
    auto* centred = Rect("Dash", root->transform());
    centred->set_anchoredPosition({81, 200});
    EXPECT_EQ(centred->transform()->localPosition(), Vector3(81, 200, 0));
    centred->transform()->set_localPosition({81, 0, 0});  // a local move is seen as an anchored one
    EXPECT_EQ(centred->anchoredPosition(), Vector2(81, 0));

    auto* corner = Rect("Corner", root->transform());
    corner->set_anchorMin({0, 0});
    corner->set_anchorMax({0, 0});
    corner->set_anchoredPosition({50, 30});
    // The canvas corner lies at (-960, -540) from its centre, and adding the anchored (50, 30)
    // gives (-910, -510). The two positions agree only when the anchors sit on the parent's pivot,
    // as they do for the centred rect above.
    EXPECT_EQ(corner->transform()->localPosition(), Vector3(-910, -510, 0));
    corner->set_pivot({0, 0});  // layout changes keep the anchored position
    EXPECT_EQ(corner->anchoredPosition(), Vector2(50, 30));
}

TEST_F(UILayout, ResizingAParentKeepsChildrenOnTheirAnchors) {
    auto* panel = Rect("Panel", root->transform());
    panel->set_sizeDelta({400, 200});
    auto* leftEdge = Rect("Label", panel->transform());
    leftEdge->set_anchorMin({0, 0.5f});
    leftEdge->set_anchorMax({0, 0.5f});
    leftEdge->set_anchoredPosition({10, 0});
    // The left edge moves from -200 to -300 from the centre, so the label's local x must follow
    // from -190 to -290 while its anchored position stays at 10.
    panel->set_sizeDelta({600, 200});
    EXPECT_EQ(leftEdge->anchoredPosition(), Vector2(10, 0));
    EXPECT_FLOAT_EQ(leftEdge->transform()->localPosition().x, -290.f);
}

TEST_F(UILayout, ScreenPointMapsIntoARect) {
    auto* control = Rect("Pedal", root->transform());
    control->set_anchoredPosition({100, -50});
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rootRect, {960, 540}, local));
    EXPECT_EQ(local, Vector2(0, 0)) << "the screen centre is the canvas pivot";
    // The control's pivot is 100 right of and 50 below the screen centre, at 960 + 100 = 1060 and
    // 540 - 50 = 490, so this point is its local origin.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(control, {1060, 490}, local));
    EXPECT_EQ(local, Vector2(0, 0));
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rootRect, {0, 0}, local));
    EXPECT_EQ(local, Vector2(-960, -540));
    // A null rect is reported by the return value, so callers must check it before they use the
    // output.
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(nullptr, {0, 0}, local));
}

TEST_F(UILayout, PreferredWidthGrowsWithTextAndFontSize) {
    auto* t = GameObject::Create("Hint", root->transform())->AddComponent<Text>();
    t->fontSize = 20;
    t->text = "";
    EXPECT_FLOAT_EQ(t->preferredWidth(), 0.f);
    float last = 0.f;
    // Each string is longer than the one before, and comparing with the last width demands real
    // growth rather than equal values.
    for (const char* s : {"G", "Go", "Goto", "Goto pickup", "Goto pickup point"}) {
        t->text = s;
        EXPECT_GT(t->preferredWidth(), last) << s;
        last = t->preferredWidth();
    }
    // The width is half the font size for each character, whatever its shape: 17 characters at
    // size 20 give 170.
    EXPECT_FLOAT_EQ(last, 0.5f * 20 * 17);
    t->fontSize = 40;
    EXPECT_FLOAT_EQ(t->preferredWidth(), 2 * last);
    t->text = "short\na longer line\nmid";  // the widest line decides
    // Lines are measured separately and the break itself adds nothing: the middle line has 13
    // characters, giving 260.
    EXPECT_FLOAT_EQ(t->preferredWidth(), 0.5f * 40 * 13);
    t->text = "ÄÖÜ";
    // These three letters take more than one byte each in UTF-8, so counting bytes would give a
    // larger width.
    EXPECT_FLOAT_EQ(t->preferredWidth(), 0.5f * 40 * 3) << "characters, not bytes";
}

TEST_F(UILayout, FindChildFollowsPaths) {
    auto* panel = GameObject::Create("Panel", root->transform());
    auto* buttons = GameObject::Create("Buttons", panel->transform());
    auto* ok = GameObject::Create("Ok", buttons->transform());
    buttons->SetActive(false);
    EXPECT_EQ(FindChild(root, "Panel/Buttons/Ok"), ok) << "inactive steps are found too";
    // An empty path takes no step and so returns the starting object itself.
    EXPECT_EQ(FindChild(root, ""), root);
    EXPECT_EQ(FindChild(root, "Panel/Missing/Ok"), nullptr);
    EXPECT_EQ(FindChild(root, "Ok"), nullptr) << "only direct children at each step";
    ok->AddComponent<Button>();
    // Looks up the same path and then asks for the component. The inactive "Buttons" on the way
    // does not prevent this either.
    EXPECT_NE(FindChildComponent<Button>(root, "Panel/Buttons/Ok"), nullptr);
}

TEST_F(UILayout, DumpListsWhatTheScreenShows) {
    auto* panel = GameObject::Create("Panel", root->transform());
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto* title = GameObject::Create("Title", panel->transform())->AddComponent<Text>();
    title->text = "Garage";
    auto* buy = GameObject::Create("Buy", panel->transform())->AddComponent<Button>();
    buy->interactable = false;
    GameObject::Create("Label", buy->transform())->AddComponent<Text>()->text = "Purchased";
    auto* s = GameObject::Create("Speed", panel->transform())->AddComponent<Slider>();
    // The maximum is set before the value so that 120 lies within the slider's range when it is
    // assigned.
    s->set_maxValue(200);
    s->set_value(120);
    auto tex = std::make_shared<Texture2D>(4, 4);
    auto sprite = Sprite::Create(tex, {0, 0, 4, 4}, {0.5f, 0.5f});
    sprite->name = "bus_icon";
    auto* icon = GameObject::Create("Icon", panel->transform())->AddComponent<Image>();
    icon->sprite = sprite;
    icon->set_fillAmount(0.25f);
    auto* nat = GameObject::Create("Nationality", panel->transform())->AddComponent<Dropdown>();
    nat->AddOptions(std::vector<std::string>{"Select", "Arland"});
    // The value is an index into the options, so they are added first; index 1 picks "Arland", and
    // the dump prints both.
    nat->set_value(1);
    GameObject::Create("Door", panel->transform())->AddComponent<Toggle>()->set_isOn(true);
    GameObject::Create("Hidden", panel->transform())->AddComponent<Text>()->text = "secret panel";
    // The inactive object, the disabled label and the object without a component are there to be
    // left out: none of them has a line in the expected text.
    FindChild(panel, "Hidden")->SetActive(false);
    auto* off = GameObject::Create("OffLabel", panel->transform())->AddComponent<Text>();
    off->text = "disabled label";
    off->set_enabled(false);
    GameObject::Create("Empty", panel->transform());

    // Children are indented two spaces below their parent in the order they were created. A button
    // that cannot be used is still on the screen, so it and its label are listed with a note.
    EXPECT_EQ(UIDump(root),
              "Canvas [Canvas order=0]\n"
              "  Panel [CanvasGroup alpha=0.5]\n"
              "    Title [Text \"Garage\"]\n"
              "    Buy [Button, not interactable]\n"
              "      Label [Text \"Purchased\"]\n"
              "    Speed [Slider 120 [0..200]]\n"
              "    Icon [Image sprite=bus_icon fill=0.25]\n"
              "    Nationality [Dropdown 1 \"Arland\"]\n"
              "    Door [Toggle on]\n");

    root->GetComponent<Canvas>()->set_enabled(false);
    EXPECT_EQ(UIDump(root), "") << "a disabled canvas shows nothing";
    // Called without a root, the dump finds the canvas by itself and follows the same rule: empty
    // while the canvas is disabled, filled again once it is enabled.
    EXPECT_EQ(UIDump(), "");
    root->GetComponent<Canvas>()->set_enabled(true);
    EXPECT_NE(UIDump().find("Title [Text \"Garage\"]"), std::string::npos);
}

}  // namespace
