#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <type_traits>

#include "engine/ui/UI.h"
#include "game/headless/InputScript.h"
#include "game/shared/LoadingScreen.h"
#include "tests/support/EngineTest.h"

using namespace engine;
using game::InputScript;
using game::ScriptError;

namespace {

// A form as a screen shows it: a name field, a country list and a greet button that writes the
// greeting, one under another; a hidden panel behind them; the event system that takes taps.
class ScriptTest : public citybus::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InputScript::widgetLimitSeconds = 0.2;
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        form = GameObject::Create("Form");
        form->AddComponent<RectTransform>();
        form->AddComponent<Canvas>();
        name = Place<InputField>("Name", 200);
        country = Place<Dropdown>("Country", 100);
        country->AddOptions(std::vector<std::string>{"Choose", "Iceland", "Chile"});
        greeting = Place<Text>("Greeting", 0);
        auto* greet = Place<Button>("Greet", -100);
        greet->onClick.AddListener([this] {
            greeting->text = "Hello " + name->text() + " of " + country->shownText();
        });
        hidden = Place<Button>("Hidden", -200)->gameObject();
        hidden->SetActive(false);
    }
    // A widget of the form with its own picture, `y` above the middle of the screen.
    template <class T>
    T* Place(const char* what, float y) {
        GameObject* go = GameObject::Create(what, form->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->set_sizeDelta({400, 60});
        rt->set_anchoredPosition({0, y});
        if constexpr (!std::is_base_of_v<Graphic, T>) go->AddComponent<Image>();
        return go->AddComponent<T>();
    }
    void TearDown() override {
        InputScript::widgetLimitSeconds = InputScript::kDefaultLimitSeconds;
        EngineTest::TearDown();
    }

    bool Play(const std::string& text) {
        InputScript script(out);
        script.Load(text);
        return script.Run();
    }

    std::ostringstream out;
    GameObject* form = nullptr;
    InputField* name = nullptr;
    Dropdown* country = nullptr;
    Text* greeting = nullptr;
    GameObject* hidden = nullptr;
};

TEST_F(ScriptTest, TypesSelectsTapsWaitsAndPrintsWhatIsShown) {
    ASSERT_TRUE(Play("# a comment\n"
                     "type Form/Name \"Ada  Byron\"\n"
                     "select Form/Country Chile\n"
                     "tap Form/Greet\n"
                     "until-text \"Hello Ada  Byron of Chile\" 1\n"
                     "wait 0.5\n"
                     "print\n"))
        << out.str();
    EXPECT_EQ(greeting->text, "Hello Ada  Byron of Chile");
    EXPECT_GE(Time::unscaledTime, 0.5);
    std::string shown = out.str();
    EXPECT_NE(shown.find("> tap Form/Greet"), std::string::npos) << "each command is echoed";
    EXPECT_NE(shown.find("Greeting [Text \"Hello Ada  Byron of Chile\"]"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Hidden"), std::string::npos) << "hidden objects are not printed";
}

TEST_F(ScriptTest, UnquotedTextIsTypedWithSingleBlanksAndIndexSelects) {
    ASSERT_TRUE(Play("type Form/Name Ada Byron\nselect Form/Country #1\ntap Form/Greet\n")) << out.str();
    EXPECT_EQ(greeting->text, "Hello Ada Byron of Iceland");
}

TEST_F(ScriptTest, AStepThatCannotHappenFailsWithTheReasonAndStopsTheScript) {
    struct Case {
        const char* script;
        const char* why;
    };
    const Case cases[] = {
        {"tap Form/Hidden\ntap Form/Greet\n", "\"Form/Hidden\" is not shown"},
        {"tap Form/Missing\n", "nothing at \"Form/Missing\""},
        {"tap Elsewhere/Greet\n", "no root object named \"Elsewhere\""},
        {"select Form/Country Peru\n", "no option \"Peru\""},
        {"until-text \"Goodbye\" 0.1\n", "\"Goodbye\" is not shown"},
        {"until-scene Menu 0.1\n", "scene \"Menu\" not loaded"},
    };
    for (const Case& c : cases) {
        out.str("");
        greeting->text = "";
        EXPECT_FALSE(Play(c.script)) << c.script;
        EXPECT_NE(out.str().find("FAILED (line 1)"), std::string::npos) << out.str();
        EXPECT_NE(out.str().find(c.why), std::string::npos) << out.str();
        EXPECT_EQ(greeting->text, "") << "nothing after a failed step runs: " << c.script;
    }
}

TEST_F(ScriptTest, ABadScriptIsRefusedBeforeAnythingRuns) {
    const char* bad[] = {
        "tap Form/Greet\nfly Form\n",          // unknown command
        "type Form/Name \"open\n",             // quote not closed
        "wait soon\n",                         // no number
        "until-scene\n",                       // missing argument
        "tap Form/Greet Form/Name\n",          // one argument too many
    };
    for (const char* text : bad) {
        InputScript script(out);
        EXPECT_THROW(script.Load(text), ScriptError) << text;
    }
    EXPECT_EQ(greeting->text, "");
}

TEST_F(ScriptTest, ModulesAddCommands) {
    int seen = 0;
    InputScript::Register("count", "count N", "adds N", [&seen](const game::ScriptCommand& cmd, InputScript&) {
        int n = std::stoi(cmd.args.at(0));
        return InputScript::Step([&seen, n] {
            seen += n;
            return game::StepStatus::Done();
        });
    });
    ASSERT_TRUE(Play("count 2\ncount 3\n")) << out.str();
    EXPECT_EQ(seen, 5);
    EXPECT_TRUE(InputScript::Commands().count("tap")) << "the built-in commands stay";
}

}  // namespace

namespace {

// What can stand in front of the form: the loading overlay (its own canvas, sorted above every
// screen) or a popup drawn after the form's widgets.
class Blockers : public ScriptTest {
protected:
    game::LoadingScreen* Overlay() {
        GameObject* root = GameObject::Create("LoadingScreen");
        root->AddComponent<RectTransform>();
        root->AddComponent<Canvas>()->sortingOrder = 100;
        auto* screen = root->AddComponent<game::LoadingScreen>();
        GameObject* overlay = GameObject::Create("Overlay", root->transform());
        overlay->AddComponent<RectTransform>()->FillParent();
        overlay->AddComponent<Image>();
        screen->canvasGroup = overlay->AddComponent<CanvasGroup>();
        overlay->SetActive(false);
        return screen;
    }
    GameObject* Popup() {
        GameObject* popup = GameObject::Create("Popup", form->transform());
        popup->AddComponent<RectTransform>()->FillParent();
        popup->AddComponent<Image>();
        popup->SetActive(false);
        return popup;
    }
};

TEST_F(Blockers, ATapBehindTheOverlayOrAPopupIsRefusedNamingItAndLandsOnceItIsGone) {
    game::LoadingScreen* overlay = Overlay();
    GameObject* popup = Popup();
    struct Case {
        const char* blocker;
        const char* named;
        std::function<void()> show, hide;
    };
    const Case cases[] = {
        {"loading overlay", "covered by LoadingScreen/Overlay", [&] { overlay->Show(""); }, [&] { overlay->Hide(); }},
        {"popup", "covered by Form/Popup", [&] { popup->SetActive(true); }, [&] { popup->SetActive(false); }},
    };
    for (const Case& c : cases) {
        out.str("");
        greeting->text = "";
        c.show();
        EXPECT_FALSE(Play("tap Form/Greet\n")) << c.blocker;
        EXPECT_NE(out.str().find("FAILED (line 1) tap: \"Form/Greet\" is " + std::string(c.named)), std::string::npos)
            << out.str();
        EXPECT_EQ(greeting->text, "") << c.blocker << ": the tap did not pass through";
        EXPECT_FALSE(Play("type Form/Name Ada\n")) << c.blocker;
        EXPECT_EQ(name->text(), "") << c.blocker;
        c.hide();
        ASSERT_TRUE(Play("until-tappable Form/Greet 2\ntap Form/Greet\n")) << c.blocker << out.str();
        EXPECT_EQ(greeting->text, "Hello  of Choose") << c.blocker;
    }
}

TEST_F(Blockers, WhatLetsTheFingerThroughDoesNotBlock) {
    GameObject* popup = Popup();
    popup->SetActive(true);
    struct Case {
        const char* how;
        std::function<void()> open, close;
    };
    const Case cases[] = {
        {"a canvas group that lets raycasts through",
         [&] { popup->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
         [&] { popup->GetComponent<CanvasGroup>()->blocksRaycasts = true; }},
        {"a picture that is no raycast target", [&] { popup->GetComponent<Image>()->raycastTarget = false; },
         [&] { popup->GetComponent<Image>()->raycastTarget = true; }},
    };
    for (const Case& c : cases) {
        greeting->text = "";
        c.open();
        ASSERT_TRUE(Play("tap Form/Greet\n")) << c.how << out.str();
        EXPECT_EQ(greeting->text, "Hello  of Choose") << c.how;
        c.close();
        EXPECT_FALSE(Play("until-tappable Form/Greet 0.1\n")) << c.how << ": blocked again";
    }
}

}  // namespace
