/*
 * Checks when the main loop calls functions registered from outside any component: in which stage,
 * in what order within it, around a reset, and when one removes itself or throws. Hooks and
 * components append to the shared list `calls`, and most checks compare it with one exact
 * sequence. Hooks outlive MainLoop::Reset, so the fixture takes them out by name; otherwise a
 * later test would run lambdas that hold a destroyed fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

class LoopHooks : public citybus::test::EngineTest {
protected:
    void TearDown() override {
        // A test registers only some of these names, so removal also meets names that are not
        // there.
        for (const char* name : {"late", "early", "eof", "self-removing", "test"}) MainLoop::RemoveHook(name);
        EngineTest::TearDown();
    }
    std::vector<std::string> calls;
};

struct Fixed : MonoBehaviour {
    std::vector<std::string>* calls = nullptr;
    void FixedUpdate() override { calls->push_back("FixedUpdate"); }
    void LateUpdate() override { calls->push_back("LateUpdate"); }
};

TEST_F(LoopHooks, FixedStepHooksRunAfterFixedUpdateInOrderAndOutliveAReset) {
    MainLoop::AddHook(LoopStage::FixedStep, "late", 5,
                      [this](float dt) { calls.push_back("late " + std::to_string(dt)); });
    MainLoop::AddHook(LoopStage::FixedStep, "early", -5, [this](float) { calls.push_back("early"); });
    MainLoop::AddHook(LoopStage::EndOfFrame, "eof", 0, [this](float) { calls.push_back("eof"); });
    GameObject::Create("a")->AddComponent<Fixed>()->calls = &calls;
    // A frame of 0.02 s holds one fixed step, so each name shows up once. The hook at -5 goes
    // before the one at 5 although it was added second.
    MainLoop::frameDelta = 0.02f;
    MainLoop::Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"FixedUpdate", "early", "late " + std::to_string(0.02f),
                                               "LateUpdate", "eof"}));

    calls.clear();
    // The order moves from -5 to 10, so this hook now follows "late" at 5.
    MainLoop::AddHook(LoopStage::FixedStep, "early", 10, [this](float) { calls.push_back("early again"); });
    MainLoop::Reset();
    MainLoop::frameDelta = 0.02f;
    MainLoop::Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"late " + std::to_string(0.02f), "early again", "eof"}))
        << "re-adding under a name replaces the hook; hooks are kept across a reset";

    calls.clear();
    Time::timeScale = 0.f;
    MainLoop::Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"eof"})) << "no fixed step while paused";
}

TEST_F(LoopHooks, AHookMayRemoveItselfAndAThrowingHookIsLogged) {
    int runs = 0;
    MainLoop::AddHook(LoopStage::EndOfFrame, "self-removing", 0, [&](float) {
        ++runs;
        MainLoop::RemoveHook("self-removing");
    });
    MainLoop::AddHook(LoopStage::EndOfFrame, "eof", 1, [](float) { throw std::runtime_error("hook failed"); });
    // In the first frame a hook leaves the list while the loop is calling it; "eof" throws in each
    // of the three frames and Step still returns.
    MainLoop::Step(3);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(Debug::Contains("hook failed"));
}

TEST_F(LoopHooks, ResetHooksRunOnceEveryObjectIsGone) {
    struct Watched : MonoBehaviour {
        std::vector<std::string>* calls = nullptr;
        void OnDestroy() override { calls->push_back("OnDestroy"); }
    };
    GameObject::Create("a")->AddComponent<Watched>()->calls = &calls;
    MainLoop::AddResetHook("test", [this] {
        bool empty = SceneManager::sceneCount() == 0 && !GameObject::Find("a");
        calls.push_back(empty ? "reset, world empty" : "reset early");
    });
    MainLoop::Reset();
    EXPECT_EQ(calls, (std::vector<std::string>{"OnDestroy", "reset, world empty"}));
}

}  // namespace
