/*
 * Checks the order, removal and failure rules of UIEvent, which keeps persistent listeners, the
 * ones a scene would bring, apart from those added by code. Most tests register lambdas that write
 * to a local list or counter, invoke the event and compare what ran. The lambdas capture locals by
 * reference, so an event must not be invoked after its test's variables are gone.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ui/UI.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

using UIEventTest = citybus::test::EngineTest;

TEST_F(UIEventTest, SceneListenersRunFirstAndSurviveRemoveAllListeners) {
    std::vector<std::string> calls;
    UIEvent<int> ev;
    ev.AddListener([&](int v) { calls.push_back("code1:" + std::to_string(v)); });
    ev.AddPersistentListener([&](int v) { calls.push_back("scene1:" + std::to_string(v)); });
    ev.AddListener([&](int v) { calls.push_back("code2:" + std::to_string(v)); });
    ev.AddPersistentListener([&](int v) { calls.push_back("scene2:" + std::to_string(v)); });

    ev.Invoke(7);
    // Persistent listeners come first even though code1 was added before them; within each group
    // the order of adding holds.
    EXPECT_EQ(calls, (std::vector<std::string>{"scene1:7", "scene2:7", "code1:7", "code2:7"}));

    // The rebinding pattern of the screens: drop what code added, add one.
    ev.RemoveAllListeners();
    ev.AddListener([&](int v) { calls.push_back("rebound:" + std::to_string(v)); });
    calls.clear();
    ev.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"scene1:1", "scene2:1", "rebound:1"}));
    // Counts the code listeners alone; the two persistent ones have their own count.
    EXPECT_EQ(ev.GetListenerCount(), 1);
    EXPECT_EQ(ev.GetPersistentEventCount(), 2);
}

TEST_F(UIEventTest, ThrowingListenerIsLoggedAndTheOthersStillRun) {
    std::vector<std::string> calls;
    UIEvent<> ev;
    ev.AddPersistentListener([&] { calls.push_back("scene"); });
    ev.AddListener([] { throw std::runtime_error("boom in handler"); });
    // An int is not a std::exception, so a handler that catches only that type would let this one
    // escape from Invoke.
    ev.AddListener([] { throw 42; });
    ev.AddListener([&] { calls.push_back("after"); });

    EXPECT_NO_THROW(ev.Invoke());
    EXPECT_EQ(calls, (std::vector<std::string>{"scene", "after"}));
    int errors = 0;
    for (const auto& l : Debug::Lines()) errors += l.type == LogType::Error;
    // One error line per throwing listener: the bool comparison adds 1 for each line of type
    // Error.
    EXPECT_EQ(errors, 2);
    EXPECT_TRUE(Debug::Contains("boom in handler"));
}

TEST_F(UIEventTest, RemoveListenerByNameTouchesOnlyThatCodeListener) {
    auto* owner = GameObject::Create("owner");
    std::vector<std::string> calls;
    UIEvent<bool> ev;
    ev.AddPersistentListener(owner, "BusDoorBtn", [&](bool) { calls.push_back("scene"); });
    ev.AddListener(owner, "BusDoorBtn", [&](bool) { calls.push_back("door"); });
    ev.AddListener(owner, "Other", [&](bool) { calls.push_back("other"); });

    // Remove then add once: repeating it never stacks the listener.
    for (int i = 0; i < 3; ++i) {
        // Matches on owner and name together, and the persistent listener under the same pair
        // stays. Since the door listener is added again at the end of the list, it now runs after
        // "other".
        ev.RemoveListener(owner, "BusDoorBtn");
        ev.AddListener(owner, "BusDoorBtn", [&](bool) { calls.push_back("door"); });
    }
    ev.Invoke(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"scene", "other", "door"}));
}

TEST_F(UIEventTest, ListenerOfDestroyedTargetIsSkipped) {
    auto* target = GameObject::Create("target");
    int sceneCalls = 0, codeCalls = 0, freeCalls = 0;
    UIEvent<> ev;
    ev.AddPersistentListener(target, "Scene", [&] { ++sceneCalls; });
    ev.AddListener(target, "Code", [&] { ++codeCalls; });
    ev.AddListener([&] { ++freeCalls; });
    Object::Destroy(target);
    // Lets the destruction take effect before the event fires. The listener without a target has
    // no object to check, so it still runs.
    MainLoop::Step();
    ev.Invoke();
    EXPECT_EQ(sceneCalls, 0);
    EXPECT_EQ(codeCalls, 0);
    EXPECT_EQ(freeCalls, 1);
}

TEST_F(UIEventTest, ChangesDuringInvokeCountFromTheNextCall) {
    UIEvent<> ev;
    int first = 0, added = 0;
    ev.AddListener([&] {
        ++first;
        // The listener removes itself while running and then uses `ev` again through its own
        // captures, so the running closure has to outlive its removal. The one added next must
        // wait: the first Invoke leaves `added` at 0, and the second runs it alone.
        ev.RemoveAllListeners();
        ev.AddListener([&] { ++added; });
    });
    ev.Invoke();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(added, 0);
    ev.Invoke();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(added, 1);
}

}  // namespace
