// The input script's drag: a finger put down where a player's would land, moved across the
// screen and lifted, refused where something covers the object.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/ui/CanvasLayout.h"
#include "engine/ui/UI.h"
#include "game/driving/MoveButtonQIRO.h"
#include "game/headless/DragScriptCommands.h"
#include "game/headless/InputScript.h"
#include "tests/support/EngineTest.h"

using namespace engine;
using game::InputScript;
using game::ScriptError;

namespace citybus::test {
namespace {

// A layout editor's canvas with one draggable control, and a popup above it that starts hidden.
class DragScript : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        game::RegisterDragScriptCommands();
        InputScript::widgetLimitSeconds = 0.2;
        GameObject::Create("Events")->AddComponent<EventSystem>();
        GameObject* editor = GameObject::Create("Editor");
        editor->AddComponent<RectTransform>();
        editor->AddComponent<Canvas>()->sortingOrder = 100;
        control = Box("Gas", editor, {300, -200}, {110, 180})->GetComponent<RectTransform>();
        control->gameObject()->AddComponent<game::MoveButtonQIRO>();
        Box("Label", editor, {-300, 200}, {200, 60});  // shown, but nothing drags it
        GameObject* popups = GameObject::Create("Popups");
        popups->AddComponent<RectTransform>();
        popups->AddComponent<Canvas>()->sortingOrder = 200;
        popup = Box("Notice", popups, {300, -200}, {400, 400});
        popup->SetActive(false);
    }
    void TearDown() override {
        InputScript::widgetLimitSeconds = InputScript::kDefaultLimitSeconds;
        EngineTest::TearDown();
    }

    static GameObject* Box(const char* name, GameObject* parent, Vector2 at, Vector2 size) {
        GameObject* go = GameObject::Create(name, parent->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->set_sizeDelta(size);
        rt->set_anchoredPosition(at);
        go->AddComponent<Image>();  // what a finger lands on
        return go;
    }
    Vector2 Centre() const {
        Rect r = CanvasLayout::ScreenRect(control);
        return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }
    bool Play(const std::string& text) {
        InputScript script(out);
        script.Load(text);
        return script.Run();
    }

    std::ostringstream out;
    RectTransform* control = nullptr;
    GameObject* popup = nullptr;
};

TEST_F(DragScript, TheControlEndsUnderTheLiftedFinger) {
    struct Case {
        const char* script;
        Vector2 delta;
    };
    for (Case c : {Case{"drag Editor/Gas -250 130\n", {-250, 130}}, Case{"drag Editor/Gas 0 -7.5\n", {0, -7.5f}},
                   Case{"drag Editor/Gas 0 0\n", {0, 0}}}) {
        SCOPED_TRACE(c.script);
        const Vector2 before = Centre();
        ASSERT_TRUE(Play(c.script)) << out.str();
        const Vector2 after = Centre();
        EXPECT_NEAR(after.x, before.x + c.delta.x, 0.5f);
        EXPECT_NEAR(after.y, before.y + c.delta.y, 0.5f) << "up is up on the screen";
    }
    EXPECT_FALSE(EventSystem::current()->IsPointerOverGameObject()) << "the finger is lifted";
}

TEST_F(DragScript, ACoveredObjectIsRefusedAndLeftWhereItWas) {
    popup->SetActive(true);
    const Vector2 before = Centre();
    EXPECT_FALSE(Play("drag Editor/Gas 100 100\n"));
    EXPECT_NE(out.str().find("Editor/Gas: covered by Popups/Notice"), std::string::npos) << out.str();
    EXPECT_EQ(Centre(), before);

    popup->SetActive(false);
    ASSERT_TRUE(Play("drag Editor/Gas 100 100\n")) << out.str();
    EXPECT_NEAR(Centre().x, before.x + 100, 0.5f);
}

TEST_F(DragScript, WhatNoFingerCanMoveOrReachFailsTheScript) {
    struct Case {
        const char* script;
        const char* why;
    };
    for (Case c : {Case{"drag Editor/Label 40 0\n", "Editor/Label: it does not move under a finger"},
                   Case{"drag Editor/Nowhere 40 0\n", "no shown object at Editor/Nowhere"}}) {
        SCOPED_TRACE(c.script);
        out.str("");
        EXPECT_FALSE(Play(c.script));
        EXPECT_NE(out.str().find(c.why), std::string::npos) << out.str();
    }
    EXPECT_FALSE(EventSystem::current()->IsPointerOverGameObject());
}

TEST_F(DragScript, BadArgumentsAreRefusedBeforeAnythingRuns) {
    for (const char* line : {"drag Editor/Gas 10", "drag Editor/Gas ten 0", "drag Editor/Gas 5 nan", "drag Editor/Gas 1 2 3"}) {
        SCOPED_TRACE(line);
        EXPECT_THROW(Play(line), ScriptError);
    }
}

}  // namespace
}  // namespace citybus::test
