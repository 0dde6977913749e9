/*
 * Checks how pointer calls made on an EventSystem reach handler components, buttons and event
 * triggers on a small object tree. The fixture builds a canvas, a panel and a control; a test then
 * presses, drags or taps a target by hand and reads what arrived. Recording handlers write to one
 * shared log, so both the order and the coordinates of events can be compared as plain strings.
 * The tests also cover blocking, passing a press up to a parent, selection after a tap, and a
 * handler that throws.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/UI.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

// Shared by all handlers and longer lived than a test, so SetUp empties it before each one.
std::vector<std::string> g_events;

// Writes one log entry for each event it receives, tagged with its id so that two handlers in one
// test can be told apart.
struct Handler : MonoBehaviour, IPointerDownHandler, IPointerUpHandler, IBeginDragHandler, IDragHandler,
                 IEndDragHandler {
    std::string id = "h";
    void OnPointerDown(PointerEventData& d) override { Record("down", d); }
    void OnPointerUp(PointerEventData& d) override { Record("up", d); }
    void OnBeginDrag(PointerEventData& d) override { Record("begin", d); }
    void OnDrag(PointerEventData& d) override { Record("drag", d); }
    void OnEndDrag(PointerEventData& d) override { Record("end", d); }
    // Builds entries like "h.drag@130,190 d20,-10": id, event, position, then delta. The casts cut
    // fractions off toward zero; the tests pass whole coordinates, which keeps the strings exact.
    void Record(const char* what, const PointerEventData& d) {
        g_events.push_back(id + "." + what + "@" + std::to_string(static_cast<int>(d.position.x)) + "," +
                           std::to_string(static_cast<int>(d.position.y)) + " d" +
                           std::to_string(static_cast<int>(d.delta.x)) + "," +
                           std::to_string(static_cast<int>(d.delta.y)));
    }
};

class UIPointer : public citybus::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_events.clear();
        auto* es = GameObject::Create("EventSystem");
        system = es->AddComponent<EventSystem>();
        es->AddComponent<InputSystemUIInputModule>();
        canvasObject = GameObject::Create("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        panel = GameObject::Create("Panel", canvasObject->transform());
        // The group sits above the control, so changing it shows whether a parent's settings reach
        // the target.
        group = panel->AddComponent<CanvasGroup>();
        control = GameObject::Create("Pedal", panel->transform());
        handler = control->AddComponent<Handler>();
    }

public:  // the case tables reach the fixture from their lambdas
    EventSystem* system = nullptr;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    GameObject* panel = nullptr;
    CanvasGroup* group = nullptr;
    GameObject* control = nullptr;
    Handler* handler = nullptr;
};

TEST_F(UIPointer, CurrentIsTheEnabledEventSystem) {
    EXPECT_EQ(EventSystem::current(), system);
    // Disabling takes effect at once; no frame is stepped before the check.
    system->set_enabled(false);
    EXPECT_EQ(EventSystem::current(), nullptr);
    // Enabled again first, so that the last check shows the effect of the destruction and not of
    // the disabling.
    system->set_enabled(true);
    Object::Destroy(system->gameObject());
    MainLoop::Step();
    EXPECT_EQ(EventSystem::current(), nullptr) << "a destroyed system is never current";
}

// Each delta is the distance from the previous event's position. The first press counts from 0,0
// and so reports 100,200; the drag from 110,200 to 130,190 reports 20,-10; the end and the release
// happen on the same spot and report 0,0.
TEST_F(UIPointer, PressAndDragReachTheHandlersInOrder) {
    EXPECT_TRUE(system->PointerDown(control, {100, 200}));
    EXPECT_TRUE(system->IsPointerOverGameObject());
    EXPECT_TRUE(system->BeginDrag(control, {110, 200}));
    EXPECT_TRUE(system->Drag(control, {130, 190}));
    EXPECT_TRUE(system->EndDrag(control, {130, 190}));
    EXPECT_TRUE(system->PointerUp(control, {130, 190}));
    EXPECT_FALSE(system->IsPointerOverGameObject());
    EXPECT_EQ(g_events, (std::vector<std::string>{"h.down@100,200 d100,200", "h.begin@110,200 d10,0",
                                                  "h.drag@130,190 d20,-10", "h.end@130,190 d0,0",
                                                  "h.up@130,190 d0,0"}));
}

// Each case has to refuse press, drag and release, then work again once undone. The undo matters
// because the cases share one fixture: a block left in place would make the next cases pass for
// the wrong reason.
TEST_F(UIPointer, BlockedOrHiddenTargetsGetNothing) {
    struct Case {
        const char* name;
        void (*block)(UIPointer&);
        void (*unblock)(UIPointer&);
    };
    const Case cases[] = {
        {"group blocks raycasts", [](UIPointer& f) { f.group->blocksRaycasts = false; },
         [](UIPointer& f) { f.group->blocksRaycasts = true; }},
        {"object inactive", [](UIPointer& f) { f.control->SetActive(false); },
         [](UIPointer& f) { f.control->SetActive(true); }},
        {"panel inactive", [](UIPointer& f) { f.panel->SetActive(false); },
         [](UIPointer& f) { f.panel->SetActive(true); }},
        {"canvas disabled", [](UIPointer& f) { f.canvas->set_enabled(false); },
         [](UIPointer& f) { f.canvas->set_enabled(true); }},
        {"handler disabled", [](UIPointer& f) { f.handler->set_enabled(false); },
         [](UIPointer& f) { f.handler->set_enabled(true); }},
        {"event system disabled", [](UIPointer& f) { f.system->set_enabled(false); },
         [](UIPointer& f) { f.system->set_enabled(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_events.clear();
        c.block(*this);
        EXPECT_FALSE(system->PointerDown(control, {1, 1}));
        EXPECT_FALSE(system->Drag(control, {2, 2}));
        EXPECT_FALSE(system->PointerUp(control, {2, 2}));
        EXPECT_TRUE(g_events.empty());
        c.unblock(*this);
        // Shows that the refusal came from the block and left nothing behind. The single log entry
        // is this press; the refused calls recorded none.
        EXPECT_TRUE(system->PointerDown(control, {1, 1}));
        EXPECT_EQ(g_events.size(), 1u);
        // Ends the press, so the next case starts with the pointer up.
        system->PointerUp(control, {1, 1});
    }
}

// A transparent group that is not interactable still lets the press through; the group setting
// that stops it is blocksRaycasts, as the first case of the table above shows.
TEST_F(UIPointer, GroupThatOnlyDisablesInteractionStillTakesPointerEvents) {
    group->interactable = false;
    group->alpha = 0.f;
    EXPECT_TRUE(system->PointerDown(control, {0, 0}));
}

// The search starts at the given object and climbs through its parents. Icon has no handler at
// first, so Pedal gets the press; once Icon has its own, Pedal no longer does. Lone has only the
// canvas above it, which handles nothing, so the call returns false.
TEST_F(UIPointer, EventGoesToTheNearestObjectThatHandlesIt) {
    auto* icon = GameObject::Create("Icon", control->transform());
    EXPECT_TRUE(system->PointerDown(icon, {5, 5})) << "an object without handlers passes the press up";
    EXPECT_EQ(g_events.size(), 1u);
    auto* inner = icon->AddComponent<Handler>();
    inner->id = "icon";
    g_events.clear();
    // Same spot as the first press, hence the delta of 0,0.
    system->PointerDown(icon, {5, 5});
    EXPECT_EQ(g_events, (std::vector<std::string>{"icon.down@5,5 d0,0"})) << "and stops at the first that has one";
    auto* lone = GameObject::Create("Lone", canvasObject->transform());
    EXPECT_FALSE(system->PointerDown(lone, {0, 0}));
}

// Two entries for one event run in the order they were added. The drag has no entry and adds
// nothing to the list.
TEST_F(UIPointer, EventTriggerEntriesRunForTheirEventOnly) {
    auto* btnObject = GameObject::Create("Forward", panel->transform());
    btnObject->AddComponent<Button>();
    auto* trigger = btnObject->AddComponent<EventTrigger>();
    std::vector<std::string> calls;
    trigger->Add(EventTriggerType::PointerDown, [&](PointerEventData&) { calls.push_back("pressed"); });
    trigger->Add(EventTriggerType::PointerUp, [&](PointerEventData&) { calls.push_back("released"); });
    trigger->Add(EventTriggerType::PointerDown, [&](PointerEventData& d) {
        calls.push_back("pressed again at " + std::to_string(static_cast<int>(d.position.x)));
    });
    system->PointerDown(btnObject, {40, 0});
    system->Drag(btnObject, {41, 0});
    system->PointerUp(btnObject, {41, 0});
    EXPECT_EQ(calls, (std::vector<std::string>{"pressed", "pressed again at 40", "released"}));
}

// The selection follows the press: a usable button becomes selected, while one that is not
// interactable gets no click and leaves nothing selected.
TEST_F(UIPointer, TapClicksAUsableButtonAndSelectsIt) {
    auto* b = GameObject::Create("Ok", panel->transform())->AddComponent<Button>();
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    EXPECT_TRUE(system->Tap(b->gameObject(), {10, 10}));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(system->currentSelectedGameObject(), b->gameObject());

    b->interactable = false;
    system->Tap(b->gameObject(), {10, 10});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(system->currentSelectedGameObject(), nullptr) << "a press on nothing usable clears the selection";

    b->interactable = true;
    // With raycasts blocked even a usable button is not reached, and Tap returns false.
    group->blocksRaycasts = false;
    EXPECT_FALSE(system->Tap(b->gameObject(), {10, 10}));
    EXPECT_EQ(clicks, 1);
}

// The throwing component is added ahead of the recording one, so an exception that escaped would
// keep the second from running. The press still counts as handled.
TEST_F(UIPointer, HandlerThatThrowsIsLoggedAndOthersOnTheObjectRun) {
    struct Thrower : MonoBehaviour, IPointerDownHandler {
        void OnPointerDown(PointerEventData&) override { throw std::runtime_error("pedal broke"); }
    };
    auto* obj = GameObject::Create("Brake", panel->transform());
    obj->AddComponent<Thrower>();
    obj->AddComponent<Handler>()->id = "brake";
    EXPECT_TRUE(system->PointerDown(obj, {0, 0}));
    EXPECT_TRUE(Debug::Contains("pedal broke"));
    EXPECT_EQ(g_events, (std::vector<std::string>{"brake.down@0,0 d0,0"}));
}

}  // namespace
