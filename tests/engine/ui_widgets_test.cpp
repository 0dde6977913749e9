/*
 * Checks the UI controls one by one: buttons, sliders, toggles and their groups, dropdowns, input
 * fields, scroll views and images. The fixture makes a panel with a canvas group, and the control
 * under test goes below it. Tests change a value through setters or through calls that act as the
 * user, collect what the listeners receive and compare the whole list, so an extra notification
 * fails as surely as a missing one. Setters notify on a real change, the WithoutNotify forms stay
 * quiet, and the user calls return false when the control is not interactable.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/UI.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

class UIWidgets : public citybus::test::EngineTest {
protected:
    // canvas / panel (with a canvas group) / widget
    void SetUp() override {
        EngineTest::SetUp();
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        panel = GameObject::Create("Panel", canvas->transform());
        group = panel->AddComponent<CanvasGroup>();
    }

public:  // the case tables reach the fixture from their lambdas
    // Adds a new object under the panel, so the panel's active state and canvas group gate the
    // control it returns. T has to be a component type.
    template <class T>
    T* Make(const std::string& name) {
        return GameObject::Create(name, panel->transform())->AddComponent<T>();
    }
    GameObject* canvas = nullptr;
    GameObject* panel = nullptr;
    CanvasGroup* group = nullptr;
};

// Click returns whether it ran, and the listener count must agree with that. An inactive parent or
// a group that is not interactable blocks the button as much as its own state does; a disabled
// group or an alpha of 0 does not.
TEST_F(UIWidgets, ButtonClickRunsOnlyWhenUsable) {
    struct Case {
        const char* name;
        std::function<void(UIWidgets&, Button*)> setup;
        bool clicks;
    };
    const std::vector<Case> cases = {
        {"usable", [](UIWidgets&, Button*) {}, true},
        {"own object inactive", [](UIWidgets&, Button* b) { b->gameObject()->SetActive(false); }, false},
        {"parent inactive", [](UIWidgets& f, Button*) { f.panel->SetActive(false); }, false},
        {"component disabled", [](UIWidgets&, Button* b) { b->set_enabled(false); }, false},
        {"not interactable", [](UIWidgets&, Button* b) { b->interactable = false; }, false},
        {"group not interactable", [](UIWidgets& f, Button*) { f.group->interactable = false; }, false},
        {"disabled group does not count", [](UIWidgets& f, Button*) {
             f.group->interactable = false;
             f.group->set_enabled(false);
         }, true},
        {"transparent group still usable", [](UIWidgets& f, Button*) { f.group->alpha = 0.f; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own button, but the panel and the group are shared. The lines below
        // undo what the previous case did to them, such as the panel left inactive by "parent
        // inactive", before this case's setup runs.
        auto* b = Make<Button>(c.name);
        group->interactable = true;
        group->alpha = 1.f;
        group->set_enabled(true);
        panel->SetActive(true);
        int clicks = 0;
        b->onClick.AddPersistentListener([&] { ++clicks; });
        c.setup(*this, b);
        EXPECT_EQ(b->Click(), c.clicks);
        EXPECT_EQ(clicks, c.clicks ? 1 : 0);
    }
}

// First the outer group is off, then the inner one; the button is usable only with both on. No
// step is needed between a change and the answer.
TEST_F(UIWidgets, GroupBelowAnotherGroupIsGatedByBoth) {
    auto* inner = GameObject::Create("Inner", panel->transform());
    auto* innerGroup = inner->AddComponent<CanvasGroup>();
    auto* b = GameObject::Create("Ok", inner->transform())->AddComponent<Button>();
    group->interactable = false;
    EXPECT_FALSE(b->IsInteractable()) << "an outer group switches off everything below it";
    group->interactable = true;
    innerGroup->interactable = false;
    EXPECT_FALSE(b->IsInteractable());
    innerGroup->interactable = true;
    EXPECT_TRUE(b->IsInteractable());
}

TEST_F(UIWidgets, SliderClampsAndNotifiesOnlyOnChange) {
    auto* s = Make<Slider>("Volume");
    s->set_maxValue(100.f);
    // The five set calls below leave three entries: 70, 100 and 0. The comparison is made on the
    // clamped value, which is why 100 after 250 is quiet.
    std::vector<float> seen;
    s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

    s->set_value(70.f);
    s->set_value(70.f);   // same value: quiet
    s->set_value(250.f);  // clamped to 100
    s->set_value(100.f);  // already there: quiet
    s->set_value(-5.f);   // clamped to 0
    EXPECT_EQ(seen, (std::vector<float>{70.f, 100.f, 0.f}));

    // The quiet setter still moves the value, so normalizedValue is 40 / 100 = 0.4 while the list
    // stays at three entries.
    s->SetValueWithoutNotify(40.f);
    EXPECT_FLOAT_EQ(s->value(), 40.f);
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0.4f);
    EXPECT_EQ(seen.size(), 3u);

    s->set_maxValue(30.f);  // the value follows a shrinking range, and says so
    EXPECT_FLOAT_EQ(s->value(), 30.f);
    EXPECT_EQ(seen.back(), 30.f);
}

TEST_F(UIWidgets, SliderRangeSetInOrderLikeTheFuelPopup) {
    auto* s = Make<Slider>("Fuel");
    // Default range 0..1: a value set before the maximum is cut, so the order matters.
    s->set_minValue(0.f);
    s->set_maxValue(80.f);
    s->set_value(55.f);
    EXPECT_FLOAT_EQ(s->value(), 55.f);
    // Half of the range 0..80 is 40.
    s->set_normalizedValue(0.5f);
    EXPECT_FLOAT_EQ(s->value(), 40.f);
}

// Ties go to the even neighbour: 35.5 becomes 36, and 36.5 also becomes 36, where rounding halves
// up would give 37. The range still applies, so 3 ends at the minimum of 10.
TEST_F(UIWidgets, SliderWholeNumbersRoundHalvesToEven) {
    auto* s = Make<Slider>("Traffic");
    s->set_minValue(10.f);
    s->set_maxValue(70.f);
    s->set_wholeNumbers(true);
    const std::vector<std::pair<float, float>> cases = {{35.5f, 36.f}, {36.5f, 36.f}, {35.4f, 35.f}, {69.9f, 70.f},
                                                         {3.f, 10.f}};
    for (auto [in, out] : cases) {
        s->set_value(in);
        EXPECT_FLOAT_EQ(s->value(), out) << in;
    }
    // Rounding depends on the flag: once it is off, 20.25 is stored as it is.
    s->set_wholeNumbers(false);
    s->set_value(20.25f);
    EXPECT_FLOAT_EQ(s->value(), 20.25f);
    EXPECT_FLOAT_EQ(Make<Slider>("empty")->normalizedValue(), 0.f);
}

// SlideTo acts as the user would: on a slider that is not interactable it returns false and leaves
// the value alone.
TEST_F(UIWidgets, SliderDriverRespectsInteractable) {
    auto* s = Make<Slider>("Sensi");
    s->set_maxValue(100.f);
    s->interactable = false;
    EXPECT_FALSE(s->SlideTo(50.f));
    EXPECT_FLOAT_EQ(s->value(), 0.f);
    s->interactable = true;
    EXPECT_TRUE(s->SlideTo(50.f));
    EXPECT_FLOAT_EQ(s->value(), 50.f);
}

// The two entries come from the first set_isOn and from the click. The repeated set changes
// nothing, and the quiet reset to false is what gives the click something to switch on.
TEST_F(UIWidgets, ToggleNotifiesOnChangeOnly) {
    auto* t = Make<Toggle>("Door");
    std::vector<bool> seen;
    t->onValueChanged.AddListener([&](bool v) { seen.push_back(v); });
    t->set_isOn(true);
    t->set_isOn(true);
    t->SetIsOnWithoutNotify(false);
    EXPECT_TRUE(t->Click());
    t->interactable = false;
    EXPECT_FALSE(t->Click());
    EXPECT_TRUE(t->isOn());
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
}

TEST_F(UIWidgets, ToggleGroupKeepsOneOn) {
    auto* g = panel->AddComponent<ToggleGroup>();
    std::vector<Toggle*> ts;
    std::vector<std::string> events;
    for (const char* name : {"Day", "Night", "Rain"}) {
        auto* t = Make<Toggle>(name);
        t->set_group(g);
        // The name is captured by value because the loop variable is gone by the time the listener
        // runs; the event list outlives the loop and can go by reference.
        t->onValueChanged.AddListener([&events, name](bool on) { events.push_back(std::string(name) + (on ? "+" : "-")); });
        ts.push_back(t);
    }
    ts[0]->set_isOn(true);
    // Day's "off" is reported before Rain's "on", so the events never show two toggles on at once.
    ts[2]->set_isOn(true);
    EXPECT_FALSE(ts[0]->isOn());
    EXPECT_TRUE(ts[2]->isOn());
    EXPECT_EQ(events, (std::vector<std::string>{"Day+", "Day-", "Rain+"}));

    // Without allowSwitchOff the last one on stays on.
    events.clear();
    // Both ways of switching off, the setter and the click, are held back, and neither one
    // notifies.
    ts[2]->set_isOn(false);
    EXPECT_TRUE(ts[2]->isOn());
    ts[2]->Click();
    EXPECT_TRUE(ts[2]->isOn());
    EXPECT_TRUE(events.empty());

    // Setting the flag now is enough: Rain can go off and leave the group with no toggle on.
    g->allowSwitchOff = true;
    ts[2]->set_isOn(false);
    EXPECT_FALSE(g->AnyTogglesOn());

    // An inactive member does not count and is not switched off by the others.
    ts[1]->SetIsOnWithoutNotify(true);
    ts[1]->gameObject()->SetActive(false);
    // Night is on but inactive. Day goes on beside it, and ActiveToggles lists Day alone.
    ts[0]->set_isOn(true);
    EXPECT_TRUE(ts[1]->isOn());
    EXPECT_EQ(g->ActiveToggles(), (std::vector<Toggle*>{ts[0]}));
}

TEST_F(UIWidgets, ToggleJoiningAGroupWhileOnTurnsTheOthersOff) {
    auto* g = panel->AddComponent<ToggleGroup>();
    auto* a = Make<Toggle>("a");
    auto* b = Make<Toggle>("b");
    a->set_group(g);
    a->set_isOn(true);
    // Switched on before set_group, so it is the joining itself that turns the other toggle off:
    // the newcomer wins.
    b->SetIsOnWithoutNotify(true);
    b->set_group(g);
    EXPECT_FALSE(a->isOn());
    EXPECT_TRUE(b->isOn());
    b->set_group(nullptr);
    a->set_isOn(true);
    EXPECT_TRUE(b->isOn()) << "a toggle that left the group is on its own again";
}

// The setter clamps to the options, while Choose refuses. With three options, 7 becomes 2 and -4
// becomes 0, but Choose(5) returns false and adds no entry. The caption follows the value.
TEST_F(UIWidgets, DropdownKeepsValueWithinOptions) {
    auto* d = Make<Dropdown>("Nationality");
    auto* caption = GameObject::Create("Label", d->transform())->AddComponent<Text>();
    d->captionText = caption;
    std::vector<int> seen;
    d->onValueChanged.AddListener([&](int v) { seen.push_back(v); });

    d->set_value(3);  // no options yet: ignored
    EXPECT_EQ(d->value(), 0);
    d->AddOptions(std::vector<std::string>{"Select", "Arland", "Borvia"});
    EXPECT_EQ(caption->text, "Select");
    d->set_value(7);
    EXPECT_EQ(d->value(), 2);
    EXPECT_EQ(caption->text, "Borvia");
    d->set_value(-4);
    EXPECT_EQ(d->value(), 0);
    // The value is already 0, so this adds no entry.
    d->set_value(0);
    EXPECT_EQ(seen, (std::vector<int>{2, 0}));

    EXPECT_FALSE(d->Choose(5));
    EXPECT_TRUE(d->Choose(1));
    EXPECT_EQ(d->options[static_cast<size_t>(d->value())].text, "Arland");

    // The value was 1, so clearing does move it to 0, yet the list gains nothing.
    d->ClearOptions();
    EXPECT_EQ(d->value(), 0);
    EXPECT_EQ(caption->text, "");
    EXPECT_EQ(seen, (std::vector<int>{2, 0, 1})) << "clearing does not notify";
}

TEST_F(UIWidgets, InputFieldLimitAndFilters) {
    struct Case {
        InputField::ContentType type;
        int limit;
        std::string typed;
        std::string expected;
    };
    using CT = InputField::ContentType;
    // A limit of 0 means no limit. For integers a minus survives only in front: "-12a3-4.5" loses
    // the letter, the second minus and the dot and becomes "-12345". For e-mail addresses the
    // repeated dot, the second @ and the blank are dropped.
    const std::vector<Case> cases = {
        {CT::Standard, 0, "Hello world", "Hello world"},
        {CT::Standard, 5, "Hello world", "Hello"},
        {CT::Standard, 3, "Ünïcode", "Ünï"},  // characters, not bytes
        {CT::Standard, 0, "two\nlines", "twolines"},
        {CT::IntegerNumber, 0, "-12a3-4.5", "-12345"},
        {CT::IntegerNumber, 3, "98765", "987"},
        {CT::EmailAddress, 0, "jo..e@@ex ample.com", "jo.e@example.com"},
        {CT::EmailAddress, 0, "a+b_c@d-e.org", "a+b_c@d-e.org"},
        {CT::Password, 0, "s3cr3t!", "s3cr3t!"},
    };
    // Each row runs twice, on a field that is typed into and on one set from code, and both must
    // end with the same text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto* f = Make<InputField>("field");
        f->contentType = c.type;
        f->set_characterLimit(c.limit);
        EXPECT_TRUE(f->Type(c.typed));
        EXPECT_EQ(f->text(), c.expected);
        auto* g = Make<InputField>("set");
        g->contentType = c.type;
        g->set_characterLimit(c.limit);
        g->set_text(c.typed);
        EXPECT_EQ(g->text(), c.expected) << "code sets go through the same filter";
    }
}

TEST_F(UIWidgets, InputFieldEventsAndDrivers) {
    auto* f = Make<InputField>("Name");
    auto* label = GameObject::Create("Text", f->transform())->AddComponent<Text>();
    f->textComponent = label;
    std::vector<std::string> changes, ends;
    f->onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });
    f->onEndEdit.AddListener([&](const std::string& s) { ends.push_back(s); });

    // Typing reports after each character, so two letters give two entries.
    f->Type("ab");
    EXPECT_EQ(changes, (std::vector<std::string>{"a", "ab"}));
    EXPECT_TRUE(f->EndEdit());
    // Replaces the text and ends the edit in one call: a third change entry and a second end
    // entry.
    EXPECT_TRUE(f->SetTextAndEndEdit("zed"));
    EXPECT_EQ(ends, (std::vector<std::string>{"ab", "zed"}));
    EXPECT_EQ(label->text, "zed");

    f->set_text("zed");  // unchanged: quiet
    f->SetTextWithoutNotify("quiet");
    EXPECT_EQ(changes.size(), 3u);

    // The text is "quiet" at this point, set without a notification; the cut to two characters is
    // reported all the same.
    f->set_characterLimit(2);  // cuts and reports the shorter text
    EXPECT_EQ(f->text(), "qu");
    EXPECT_EQ(changes.back(), "qu");

    // Typing, replacing and ending the edit are all refused now, so neither the text nor the list
    // of ended edits may change.
    f->interactable = false;
    EXPECT_FALSE(f->Type("x"));
    EXPECT_FALSE(f->SetTextAndEndEdit("y"));
    EXPECT_FALSE(f->EndEdit());
    EXPECT_EQ(f->text(), "qu");
    EXPECT_EQ(ends.size(), 2u);
}

TEST_F(UIWidgets, InputFieldListenerMayRewriteTheText) {
    // A name field that strips blanks on each change must end without blanks.
    auto* f = Make<InputField>("Username");
    // Setting the text from inside the notification notifies again. It ends there because the
    // second round changes nothing: "Big " becomes "Big", and setting "Big" once more is quiet.
    // Without that rule the calls would not stop.
    f->onValueChanged.AddListener([f](const std::string& s) {
        std::string stripped;
        for (char c : s)
            if (c != ' ') stripped += c;
        f->set_text(stripped);
    });
    // Typing must carry on from the rewritten text; the two blanks in a row have to vanish as
    // well.
    f->Type("Big Bus  Man");
    EXPECT_EQ(f->text(), "BigBusMan");
}

// The real text stays readable through text(), while displayedText and the label show one star for
// each character.
TEST_F(UIWidgets, PasswordIsMaskedWhereverItIsShown) {
    auto* f = Make<InputField>("Pass");
    auto* label = GameObject::Create("Text", f->transform())->AddComponent<Text>();
    f->textComponent = label;
    f->contentType = InputField::ContentType::Password;
    f->Type("hunter2");
    EXPECT_EQ(f->text(), "hunter2");
    EXPECT_EQ(f->displayedText(), "*******");
    EXPECT_EQ(label->text, "*******");
    // The dump starts at the canvas, above both the field and its label, and must not contain the
    // typed text.
    EXPECT_EQ(UIDump(canvas).find("hunter2"), std::string::npos);
}

// The -3 is clamped to 0 and reported, the second 0 is quiet, and the horizontal move reports both
// axes, which makes two entries.
TEST_F(UIWidgets, ScrollRectClampsAndNotifiesOnChange) {
    auto* s = Make<ScrollRect>("Chat");
    std::vector<Vector2> seen;
    s->onValueChanged.AddListener([&](Vector2 p) { seen.push_back(p); });
    EXPECT_FLOAT_EQ(s->verticalNormalizedPosition(), 1.f) << "a scroll view starts at the top";
    s->set_verticalNormalizedPosition(-3.f);
    s->set_verticalNormalizedPosition(0.f);
    s->set_horizontalNormalizedPosition(0.25f);
    EXPECT_EQ(seen, (std::vector<Vector2>{{0.f, 0.f}, {0.25f, 0.f}}));
}

// Values outside 0..1 are cut to the nearer end: 1.5 becomes 1 and -0.5 becomes 0.
TEST_F(UIWidgets, ImageFillAmountStaysInRange) {
    auto* img = Make<Image>("Bar");
    img->set_fillAmount(1.5f);
    EXPECT_FLOAT_EQ(img->fillAmount(), 1.f);
    img->set_fillAmount(-0.5f);
    EXPECT_FLOAT_EQ(img->fillAmount(), 0.f);
}

}  // namespace
