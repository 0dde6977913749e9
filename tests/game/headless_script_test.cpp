#include <gtest/gtest.h>

#include <sstream>
#include <type_traits>

#include "engine/ui/UI.h"
#include "game/headless/InputScript.h"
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
