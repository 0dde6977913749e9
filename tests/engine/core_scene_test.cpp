/*
 * Drives SceneManager through single frames and checks when loads, unloads and coroutines waiting
 * on them take effect. The fixture registers three scenes whose builders each create one named
 * object, so looking that object up tells whether the scene is live. A request for a known scene
 * joins a queue, and MainLoop::Step carries the queue out in the order asked, so a test requests,
 * steps and then looks. Async requests return a shared operation through which the caller can hold
 * activation, watch progress and wait. The last test uses a hub component to show that old objects
 * go before new ones wake.
 */
#include <gtest/gtest.h>

#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

class Scenes : public citybus::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::RegisterScene("Login", [](Scene) { GameObject::Create("login ui"); });
        SceneManager::RegisterScene("Menu", [](Scene) { GameObject::Create("menu ui"); });
        SceneManager::RegisterScene("Part1", [](Scene) { GameObject::Create("road 1"); });
        // Build indices follow this list: Login is 0 and Menu is 1. Part1 is registered but has no
        // place in it, so the tests reach it by name.
        SceneManager::SetBuildOrder({"Login", "Menu"});
    }
};

TEST_F(Scenes, SingleLoadDestroysWhatIsNotKept) {
    SceneManager::LoadScene("Login");
    MainLoop::Step();
    GameObject* kept = GameObject::Create("overlay");
    // Marks the root alone. The child is attached afterwards and still survives the load, so
    // keeping an object covers what hangs below it.
    Object::DontDestroyOnLoad(kept);
    GameObject* child = GameObject::Create("kept child", kept->transform());
    // A Ref turns false once its object is destroyed, so it can still be tested after the load,
    // where a raw pointer would dangle.
    Ref<GameObject> loginUi = GameObject::Find("login ui");
    ASSERT_TRUE(loginUi);
    SceneManager::LoadScene("Menu");
    EXPECT_TRUE(loginUi) << "a plain load takes effect in the next frame";
    MainLoop::Step();
    EXPECT_FALSE(loginUi);
    // Comparing pointers shows that the kept objects were carried over and not made anew under the
    // same names.
    EXPECT_EQ(GameObject::Find("overlay"), kept);
    EXPECT_EQ(GameObject::Find("kept child"), child);
    EXPECT_NE(GameObject::Find("menu ui"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
    EXPECT_EQ(SceneManager::sceneCount(), 1);
}

TEST_F(Scenes, AsyncProgressHoldsAtNinetyUntilActivationIsAllowed) {
    auto op = SceneManager::LoadSceneAsync("Menu");
    op->allowSceneActivation = false;
    // Starts below any real progress so that the first comparison holds; from then on progress may
    // stand still but not fall.
    float last = -1;
    for (int i = 0; i < 10; ++i) {
        MainLoop::Step();
        EXPECT_GE(op->progress, last);
        last = op->progress;
    }
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(GameObject::Find("menu ui"), nullptr);
    int completed = 0;
    // Added while the load is already waiting at 0.9. It still runs, and just once, because
    // completion comes with activation in the step below.
    op->completed.push_back([&](AsyncOperation&) { completed++; });
    op->allowSceneActivation = true;
    MainLoop::Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_FALSE(op->failed);
    EXPECT_FLOAT_EQ(op->progress, 1.f);
    EXPECT_EQ(completed, 1);
    EXPECT_NE(GameObject::Find("menu ui"), nullptr);
}

TEST_F(Scenes, AHeldLoadHoldsEveryLaterOperationBehindIt) {
    SceneManager::LoadScene("Login");
    MainLoop::Step();
    auto held = SceneManager::LoadSceneAsync("Part1", LoadSceneMode::Additive);
    held->allowSceneActivation = false;
    SceneManager::LoadScene("Menu", LoadSceneMode::Additive);
    auto unload = SceneManager::UnloadSceneAsync("Login");
    // Twenty frames are ample for three operations, so whatever has not happened by now is blocked
    // by the held load and not merely slow.
    MainLoop::Step(20);
    EXPECT_FLOAT_EQ(held->progress, 0.9f);
    EXPECT_FALSE(SceneManager::GetSceneByName("Menu").IsValid()) << "the plain load waits its turn";
    EXPECT_FALSE(unload->isDone);
    EXPECT_TRUE(SceneManager::GetSceneByName("Login").IsValid());

    held->allowSceneActivation = true;
    MainLoop::Step(3);  // one operation a frame, in the order asked
    EXPECT_TRUE(held->isDone);
    EXPECT_TRUE(SceneManager::GetSceneByName("Menu").IsValid());
    EXPECT_TRUE(unload->isDone);
    EXPECT_FALSE(SceneManager::GetSceneByName("Login").IsValid());
}

TEST_F(Scenes, AdditiveLoadAndUnloadByName) {
    SceneManager::LoadScene("Menu");
    MainLoop::Step();
    auto add = SceneManager::LoadSceneAsync("Part1", LoadSceneMode::Additive);
    // The limit makes a load that never finishes fail here instead of looping forever.
    ASSERT_TRUE(MainLoop::RunUntil([&] { return add->isDone; }, 1.0));
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    // An additive load leaves the active scene alone, though two scenes are now loaded.
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
    EXPECT_NE(GameObject::Find("road 1"), nullptr);
    auto un = SceneManager::UnloadSceneAsync("Part1");
    ASSERT_TRUE(MainLoop::RunUntil([&] { return un->isDone; }, 1.0));
    EXPECT_EQ(GameObject::Find("road 1"), nullptr);
    EXPECT_NE(GameObject::Find("menu ui"), nullptr);
    EXPECT_EQ(SceneManager::sceneCount(), 1);
}

TEST_F(Scenes, UnknownSceneFailsVisiblyAndNeverHangs) {
    // An unknown name yields an operation that is already done and failed, with no frame run, so
    // code polling isDone cannot wait forever.
    auto op = SceneManager::LoadSceneAsync("Nowhere");
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(op->failed);
    EXPECT_TRUE(Debug::Contains("Nowhere"));
    struct Waits : MonoBehaviour {};
    auto* w = GameObject::Create("w")->AddComponent<Waits>();
    bool resumed = false;
    // The operation and the flag are passed as parameters because a coroutine copies its
    // parameters into its own frame. Captures would stay in the lambda object, which may be gone
    // by the time the routine resumes.
    auto r = [](std::shared_ptr<AsyncOperation> o, bool* res) -> Routine {
        co_await *o;
        *res = true;
    };
    w->StartCoroutine(r(op, &resumed));
    MainLoop::Step();
    EXPECT_TRUE(resumed);
    // The build order holds indices 0 and 1, so 7 names no scene.
    auto byIndex = SceneManager::LoadSceneAsync(7);
    EXPECT_TRUE(byIndex->failed);
    EXPECT_TRUE(SceneManager::UnloadSceneAsync("Nowhere")->failed);
}

// A routine awaiting a load still under way, written both ways a caller writes it.
TEST_F(Scenes, ARoutineAwaitingAPendingLoadResumesWhenItIsDone) {
    struct Waits : MonoBehaviour {};
    auto* w = GameObject::Create("w")->AddComponent<Waits>();
    // Menu is a single load and would destroy this object, and its coroutines with it, before they
    // could resume.
    Object::DontDestroyOnLoad(w->gameObject());
    int resumed = 0;
    auto held = [](std::shared_ptr<AsyncOperation> o, int* res) -> Routine {
        co_await *o;
        ++*res;
    };
    auto inPlace = [](int* res) -> Routine {
        // The returned handle is a temporary, but it lives to the end of the full expression,
        // across the suspension, so the operation exists for as long as it is awaited.
        co_await *SceneManager::LoadSceneAsync("Part1", LoadSceneMode::Additive);
        ++*res;
    };
    auto op = SceneManager::LoadSceneAsync("Menu");
    op->allowSceneActivation = false;
    w->StartCoroutine(held(op, &resumed));
    w->StartCoroutine(inPlace(&resumed));
    for (int i = 0; i < 5; ++i) MainLoop::Step();
    EXPECT_EQ(resumed, 0) << "the held load holds the other behind it";
    op->allowSceneActivation = true;
    ASSERT_TRUE(MainLoop::RunUntil([&] { return resumed == 2; }, 1.0));
    EXPECT_NE(GameObject::Find("road 1"), nullptr);
}

TEST_F(Scenes, FirstSceneOfTheBuildByIndex) {
    SceneManager::LoadScene(0);
    MainLoop::Step();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Login");
}

struct Hub : MonoBehaviour {
    // Static, so it outlives any scene; the test has to clear both fields before it counts.
    static inline Ref<Hub> instance;
    static inline int registered = 0;
    void Awake() override {
        // A live instance wins and the newcomer destroys itself uncounted. Once the old hub is
        // destroyed the Ref reads false and the next one registers.
        if (instance) {
            Object::Destroy(gameObject());
            return;
        }
        instance = this;
        registered++;
    }
};

TEST_F(Scenes, NewSceneHubSeesOldHubGone) {
    Hub::instance = nullptr;
    Hub::registered = 0;
    SceneManager::RegisterScene("WithHub", [](Scene) { GameObject::Create("hub")->AddComponent<Hub>(); });
    SceneManager::LoadScene("WithHub");
    MainLoop::Step();
    // Loads the same scene over itself. If the builder ran before the old objects were destroyed,
    // the new hub would meet a live instance and remove itself, and the count would stay at 1.
    SceneManager::LoadScene("WithHub");
    MainLoop::Step();
    EXPECT_EQ(Hub::registered, 2);
    EXPECT_TRUE(Hub::instance);
}

}  // namespace
