/*
 * Checks coroutines that run on a component: when each kind of wait ends, how routines nest, and
 * what stops them. StartCoroutine runs the body at once up to its first wait, and the main loop
 * resumes it from there in later frames. Routines report through pointers to locals of the test,
 * so those locals must outlive the routine or the routine must be stopped first. The host
 * component owns the routines, except for the one given to RoutineRunner, which has to live
 * through scene loads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

struct Host : MonoBehaviour {};

class Routines : public citybus::test::EngineTest {
protected:
    Host* host = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        host = GameObject::Create("host")->AddComponent<Host>();
    }
};

// Records the frame number before each wait and once after the last, so n waits give n + 1
// entries. With n = 3 that is 0, 1, 2, 3, and the two further frames of the test add nothing.
Routine Frames(std::vector<long long>* seen, int n) {
    for (int i = 0; i < n; ++i) {
        seen->push_back(Time::frameCount);
        co_await WaitForNextFrame{};
    }
    seen->push_back(Time::frameCount);
}

TEST_F(Routines, RunsToFirstWaitAtOnceThenOncePerFrame) {
    std::vector<long long> seen;
    host->StartCoroutine(Frames(&seen, 3));
    EXPECT_EQ(seen, (std::vector<long long>{0}));
    MainLoop::Step(5);
    EXPECT_EQ(seen, (std::vector<long long>{0, 1, 2, 3}));
}

struct Case {
    const char* name;
    // Builds a fresh routine around the given flag, which turns true when the wait ends.
    std::function<Routine(bool*)> make;
    float timeScale;
    double runSeconds;
    bool expectDone;
};

Routine AfterSeconds(bool* done, float s) {
    co_await WaitForSeconds(s);
    *done = true;
}
Routine AfterRealtime(bool* done, float s) {
    co_await WaitForSecondsRealtime(s);
    *done = true;
}
Routine AfterFixed(bool* done) {
    co_await WaitForFixedUpdate{};
    *done = true;
}
Routine AfterEndOfFrame(bool* done) {
    co_await WaitForEndOfFrame{};
    *done = true;
}

TEST_F(Routines, EachWaitAtNormalAndFrozenTimeScale) {
    // Game time is run time multiplied by the scale: 1.5 s at half scale is 0.75 s, short of the 1
    // s wait. Runs of 0.9 and 1.05 s stay clear of the limit on either side, so frame rounding
    // does not decide the result.
    const Case cases[] = {
        {"seconds, not yet", [](bool* d) { return AfterSeconds(d, 1.f); }, 1.f, 0.9, false},
        {"seconds, elapsed", [](bool* d) { return AfterSeconds(d, 1.f); }, 1.f, 1.05, true},
        {"seconds at scale 0 never end", [](bool* d) { return AfterSeconds(d, 1.f); }, 0.f, 5.0, false},
        {"seconds at half scale take twice", [](bool* d) { return AfterSeconds(d, 1.f); }, 0.5f, 1.5, false},
        {"realtime at scale 0 still ends", [](bool* d) { return AfterRealtime(d, 1.f); }, 0.f, 1.05, true},
        {"realtime, not yet", [](bool* d) { return AfterRealtime(d, 1.f); }, 0.f, 0.9, false},
        {"physics step", [](bool* d) { return AfterFixed(d); }, 1.f, 0.05, true},
        {"physics step at scale 0 never comes", [](bool* d) { return AfterFixed(d); }, 0.f, 1.0, false},
        {"end of frame at scale 0", [](bool* d) { return AfterEndOfFrame(d); }, 0.f, 0.02, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool done = false;
        Time::timeScale = c.timeScale;
        host->StartCoroutine(c.make(&done));
        EXPECT_FALSE(done) << "no wait ends inside StartCoroutine";
        MainLoop::RunFor(c.runSeconds);
        EXPECT_EQ(done, c.expectDone);
        // A routine still waiting holds a pointer to this pass's `done`. Left running, it could
        // write there in a later row, when the variable no longer exists.
        host->StopAllCoroutines();
        Time::timeScale = 1.f;
    }
}

TEST_F(Routines, EndOfFrameResumesInTheSameFrameAfterLateUpdate) {
    struct Order : MonoBehaviour {
        std::vector<std::string>* log = nullptr;
        void LateUpdate() override { log->push_back("LateUpdate"); }
    };
    std::vector<std::string> log;
    GameObject::Create("o")->AddComponent<Order>()->log = &log;
    // Uses up frame 1, so the routine started below ends its wait in frame 2. Clearing the log
    // then drops this frame's LateUpdate.
    MainLoop::Step();
    log.clear();
    // The list comes in as a parameter because a coroutine copies its parameters into its own
    // frame, while captures stay in the lambda object.
    auto r = [](std::vector<std::string>* l) -> Routine {
        co_await WaitForEndOfFrame{};
        l->push_back("EndOfFrame " + std::to_string(Time::frameCount));
    };
    host->StartCoroutine(r(&log));
    MainLoop::Step();
    EXPECT_EQ(log, (std::vector<std::string>{"LateUpdate", "EndOfFrame 2"}));
}

TEST_F(Routines, WaitUntilChecksEachFrameAndChildRoutinesNest) {
    int flag = 0;
    std::vector<std::string> log;
    auto child = [](std::vector<std::string>* l) -> Routine {
        l->push_back("child start");
        co_await WaitForSeconds(0.5f);
        l->push_back("child end");
    };
    // This one does capture, which works because the lambda and the locals it refers to stay alive
    // until the end of the test.
    auto parent = [&](std::vector<std::string>* l) -> Routine {
        co_await WaitUntil([&] { return flag == 1; });
        l->push_back("flag seen");
        // The child starts at once, in the same frame in which the flag was seen, and the parent
        // goes on only after the child has finished.
        co_await child(l);
        l->push_back("after child");
    };
    host->StartCoroutine(parent(&log));
    MainLoop::Step(10);
    EXPECT_TRUE(log.empty());
    flag = 1;
    MainLoop::Step();
    EXPECT_EQ(log, (std::vector<std::string>{"flag seen", "child start"}));
    MainLoop::RunFor(0.6);
    EXPECT_EQ(log, (std::vector<std::string>{"flag seen", "child start", "child end", "after child"}));
}

TEST_F(Routines, EndWithTheirOwner) {
    int ticks = 0;
    auto forever = [](int* t) -> Routine {
        for (;;) {
            ++*t;
            co_await WaitForNextFrame{};
        }
    };
    host->StartCoroutine(forever(&ticks));
    MainLoop::Step(3);
    // One pass at the start plus one in each of three frames.
    EXPECT_EQ(ticks, 4);
    host->gameObject()->SetActive(false);
    MainLoop::Step(3);
    EXPECT_EQ(ticks, 4) << "deactivation stops routines";
    host->gameObject()->SetActive(true);
    // Starting adds one pass, 4 to 5. The destruction queued next allows at most one more before
    // the routine ends, hence the limit of 6.
    host->StartCoroutine(forever(&ticks));
    Object::Destroy(host->gameObject());
    MainLoop::Step(3);
    EXPECT_LE(ticks, 6) << "destroy ends them at the end of the frame";
}

TEST_F(Routines, StopCoroutineFromInsideAndThrowingRoutine) {
    int after = 0;
    // Filled only when StartCoroutine returns, and the body already runs before that. The first
    // wait in the routine is therefore needed: without it StopCoroutine would get an empty handle.
    Coroutine self;
    auto stopsItself = [&]() -> Routine {
        co_await WaitForNextFrame{};
        host->StopCoroutine(self);
        co_await WaitForNextFrame{};
        after++;
    };
    self = host->StartCoroutine(stopsItself());
    auto throws = []() -> Routine {
        co_await WaitForNextFrame{};
        throw std::runtime_error("routine failed");
    };
    host->StartCoroutine(throws());
    // Enough frames to pass the second wait if the stop had failed. The exception is logged and
    // does not leave Step.
    MainLoop::Step(4);
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(Debug::Contains("routine failed"));
}

TEST_F(Routines, InactiveOwnerCannotStartOne) {
    host->gameObject()->SetActive(false);
    bool ran = false;
    // There is no wait in the body, so it would finish inside StartCoroutine if it were started.
    // Merely creating the routine must not run it either.
    auto r = [](bool* b) -> Routine {
        *b = true;
        co_return;
    };
    host->StartCoroutine(r(&ran));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(Debug::Contains("inactive"));
}

TEST_F(Routines, PersistentRunnerSurvivesSceneLoads) {
    SceneManager::RegisterScene("A", [](Scene) { GameObject::Create("in A"); });
    SceneManager::RegisterScene("B", [](Scene) { GameObject::Create("in B"); });
    bool done = false;
    // Game time stands still, so only a wait on real time can end here.
    Time::timeScale = 0.f;
    auto wait = [](bool* d) -> Routine {
        co_await WaitForSecondsRealtime(1.f);
        *d = true;
    };
    RoutineRunner::Run(wait(&done));
    SceneManager::LoadScene("A");
    MainLoop::Step(5);
    SceneManager::LoadScene("B");
    // The five frames in scene A count towards the wait too, so together with this run it passes 1
    // s although the scene has changed twice.
    MainLoop::RunFor(1.0);
    EXPECT_TRUE(done);
    EXPECT_NE(GameObject::Find("in B"), nullptr);
    EXPECT_EQ(GameObject::Find("in A"), nullptr);
}

}  // namespace
