#include <gtest/gtest.h>

#include <thread>

#include "game/shared/CurrencyController.h"
#include "game/shared/DontDestroy.h"
#include "game/shared/MainThreadDispatcher.h"
#include "game/shared/ClearChildren.h"
#include "game/shared/SceneObjectExtension.h"
#include "game/shared/Waiter.h"
#include "tests/support/EngineTest.h"

using namespace engine;
using game::CurrencyController;
using game::Waiter;

namespace {

TEST(CurrencyShortForm, Table) {
    struct Case {
        float amount;
        const char* expected;
    } cases[] = {
        {0.f, "00"},          {5.f, "05"},          {42.f, "42"},        {9999.f, "9999"},
        {10000.f, "10K"},     {12500.f, "12.50K"},  {20000.f, "20K"},    {99999.f, "100.00K"},
        {999999.f, "1000.00K"}, {1000000.f, "1M"},  {1500000.f, "1.50M"}, {3000000000.f, "3B"},
        {2.5f, "03"},         {0.5f, "01"},         {0.49f, "00"},       {10005.f, "10.01K"},
        {12345678.f, "12.35M"},
    };
    for (const auto& c : cases) EXPECT_EQ(CurrencyController::CacualateToShort(c.amount), c.expected) << c.amount;
}

TEST(CurrencyShortForm, RoundingIsPinnedAndLocaleFree) {
    // Halves round away from zero on the float's exact value.
    EXPECT_EQ(CurrencyController::FormatFixed2(0.125f), "0.13");
    EXPECT_EQ(CurrencyController::FormatFixed2(1.005f), "1.00") << "1.005f is just below the half";
    EXPECT_EQ(CurrencyController::FormatFixed2(9.995f), "9.99");
    EXPECT_EQ(CurrencyController::FormatFixed2(99.999f), "100.00");
    EXPECT_EQ(CurrencyController::FormatTwoDigits(-2.5f), "-03");
    EXPECT_EQ(CurrencyController::FormatTwoDigits(-0.2f), "00");
    std::locale::global(std::locale(""));  // whatever the machine's locale, the text is the same
    EXPECT_EQ(CurrencyController::CacualateToShort(12500.f), "12.50K");
    std::locale::global(std::locale::classic());
}

class Utilities : public citybus::test::EngineTest {};

TEST_F(Utilities, WaiterFrameCountsAndImmediateCases) {
    std::vector<std::string> log;
    Waiter::Wait(0, [&] { log.push_back("frames0"); });
    Waiter::WaitEndOfFrame(0, [&] { log.push_back("eof0"); });
    EXPECT_EQ(log, (std::vector<std::string>{"frames0", "eof0"})) << "zero runs inside the call";
    Waiter::Wait(0.f, [&] { log.push_back("seconds0"); });
    EXPECT_EQ(log.size(), 2u) << "a zero-second wait still waits for a later frame";
    Waiter::Wait(3, [&] { log.push_back("frames3 at " + std::to_string(Time::frameCount)); });
    Waiter::Wait(1, nullptr);
    MainLoop::Step(4);
    EXPECT_EQ(log, (std::vector<std::string>{"frames0", "eof0", "seconds0", "frames3 at 3"}));
}

TEST_F(Utilities, WaiterSecondsRunWhilePausedAndAcrossSceneLoads) {
    SceneManager::RegisterScene("Menu", [](Scene) { GameObject::Create("menu"); });
    SceneManager::RegisterScene("Route", [](Scene) { GameObject::Create("route"); });
    SceneManager::LoadScene("Menu");
    MainLoop::Step();
    bool ran = false;
    Time::timeScale = 0.f;
    Waiter::Wait(2.f, [&] { ran = true; });
    SceneManager::LoadScene("Route");
    MainLoop::RunFor(1.9);
    EXPECT_FALSE(ran);
    MainLoop::RunFor(0.2);
    EXPECT_TRUE(ran);
}

TEST_F(Utilities, WaiterSkipsAnOwnerThatIsGone) {
    struct Panel : MonoBehaviour {
        int touched = 0;
    };
    auto* panel = GameObject::Create("panel")->AddComponent<Panel>();
    auto* other = GameObject::Create("other")->AddComponent<Panel>();
    Waiter::Wait(1.f, [panel] { panel->touched++; }, panel);
    Waiter::Wait(2, [other] { other->touched++; }, other);
    Object::Destroy(panel->gameObject());
    MainLoop::RunFor(1.5);
    EXPECT_EQ(other->touched, 1);
    EXPECT_TRUE(Debug::Lines().empty() || !Debug::Contains("exception"));
}

TEST_F(Utilities, DispatcherRunsWorkFromOtherThreadsInOrderAndSurvivesAThrow) {
    game::MainThreadDispatcher::queuedMethods.clear();
    game::MainThreadDispatcher::isFree = true;
    std::vector<int> ran;
    std::thread::id mainId = std::this_thread::get_id();
    bool allOnMain = true;
    MainLoop::Step();  // this thread runs the frames
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < 25; ++i)
                game::MainThreadDispatcher::Execute([&, w, i] {
                    allOnMain = allOnMain && std::this_thread::get_id() == mainId;
                    ran.push_back(w * 100 + i);
                });
        });
    }
    for (auto& t : workers) t.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs off the main thread or before a frame";
    MainLoop::Step(2);
    EXPECT_EQ(ran.size(), 100u);
    EXPECT_TRUE(allOnMain);
    for (int w = 0; w < 4; ++w) {  // each thread's actions keep their order
        int last = -1;
        for (int v : ran)
            if (v / 100 == w) {
                EXPECT_GT(v, last);
                last = v;
            }
    }

    ran.clear();
    game::MainThreadDispatcher::Execute([&] { ran.push_back(1); });
    game::MainThreadDispatcher::Execute([] { throw std::runtime_error("bad action"); });
    game::MainThreadDispatcher::Execute([&] { ran.push_back(3); });
    MainLoop::Step();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_TRUE(Debug::Contains("bad action"));
    EXPECT_TRUE(game::MainThreadDispatcher::isFree);
    ASSERT_TRUE(game::MainThreadDispatcher::instance);
    EXPECT_EQ(game::MainThreadDispatcher::instance->gameObject()->name, "MainThreadDispatcher");
}

TEST_F(Utilities, ActionQueuedDuringABatchWaitsForTheNextFrame) {
    std::vector<int> ran;
    game::MainThreadDispatcher::Execute([&] {
        ran.push_back(1);
        game::MainThreadDispatcher::Execute([&] { ran.push_back(2); });
    });
    MainLoop::Step();
    EXPECT_EQ(ran, (std::vector<int>{1}));
    MainLoop::Step();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(Utilities, OnlyTheFirstDontDestroyObjectSurvives) {
    SceneManager::RegisterScene("Login", [](Scene) {
        GameObject::Create("first")->AddComponent<game::DontDestroy>();
        auto* second = GameObject::Create("second");
        second->AddComponent<game::DontDestroy>();
        second->AddComponent<game::MainThreadDispatcher>();
    });
    SceneManager::RegisterScene("Menu", [](Scene) {});
    SceneManager::LoadScene("Login");
    MainLoop::Step(2);
    SceneManager::LoadScene("Menu");
    MainLoop::Step(2);
    EXPECT_NE(GameObject::Find("first"), nullptr);
    EXPECT_EQ(GameObject::Find("second"), nullptr);
}

TEST_F(Utilities, KillAllChildAndTimedHide) {
    GameObject* list = GameObject::Create("list");
    for (int i = 0; i < 3; ++i) GameObject::Create("row", list->transform());
    game::SceneObjectExtension::KillAllChild(list);
    EXPECT_EQ(list->transform()->childCount(), 3) << "removed at the end of the frame";
    MainLoop::Step();
    EXPECT_EQ(list->transform()->childCount(), 0);

    GameObject* toast = GameObject::Create("toast");
    toast->SetActive(false);
    game::SceneObjectExtension::SetDisableTime(toast, 0.5f, true);
    EXPECT_TRUE(toast->activeSelf());
    MainLoop::RunFor(0.6);
    EXPECT_FALSE(toast->activeSelf());
}

// A list rebuilt in one frame: the old rows leave it at once, so only the new ones are counted and
// the first new row is the first child; the old ones are gone after the frame.
TEST_F(Utilities, ClearChildrenEmptiesAHolderAtOnce) {
    GameObject* list = GameObject::Create("list");
    GameObject* old = GameObject::Create("old", list->transform());
    GameObject::Create("old", list->transform());
    game::ClearChildren(list->transform());
    EXPECT_EQ(list->transform()->childCount(), 0);
    EXPECT_FALSE(old->activeSelf()) << "a cleared row no longer shows in the frame it was cleared";
    GameObject* fresh = GameObject::Create("fresh", list->transform());
    ASSERT_EQ(list->transform()->childCount(), 1);
    EXPECT_EQ(list->transform()->GetChild(0)->gameObject(), fresh);
    MainLoop::Step();
    EXPECT_EQ(GameObject::Find("old"), nullptr);
    EXPECT_EQ(GameObject::Find("fresh"), fresh);
    game::ClearChildren(nullptr);  // a holder a screen never had
}

}  // namespace
