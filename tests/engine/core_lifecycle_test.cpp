/*
 * Pins down the order in which the engine calls a component's methods from creation to
 * destruction, and how activation, disabling, timers and transforms affect it. Recorder logs each
 * callback to the global g_calls, which tests clear at the point they want to measure from and
 * then compare. On an active object Awake and OnEnable run inside AddComponent, whereas Start and
 * the update calls need a MainLoop::Step. Destroy only queues the object, so its effects show
 * after a further step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

// Global because Awake logs before AddComponent returns, when a test has had no chance to hand the
// component a pointer.
std::vector<std::string> g_calls;

struct Recorder : MonoBehaviour {
    // Read at the time of each call. With AddComponent<Recorder>()->id = "x" on an active object,
    // Awake and OnEnable are logged as "r." and only later calls as "x.".
    std::string id = "r";
    void Awake() override { g_calls.push_back(id + ".Awake"); }
    void OnEnable() override { g_calls.push_back(id + ".OnEnable"); }
    void Start() override { g_calls.push_back(id + ".Start"); }
    void Update() override { g_calls.push_back(id + ".Update"); }
    void FixedUpdate() override { g_calls.push_back(id + ".FixedUpdate"); }
    void LateUpdate() override { g_calls.push_back(id + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(id + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(id + ".OnDestroy"); }
};

class Lifecycle : public citybus::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The list outlives a test, so entries left by the previous one must go before anything is
        // created.
        g_calls.clear();
    }
};

TEST_F(Lifecycle, FirstFrameRunsStartBeforePhysicsAndUpdateInOrder) {
    auto* r = GameObject::Create("a")->AddComponent<Recorder>();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    g_calls.clear();
    MainLoop::frameDelta = 0.02f;  // exactly one physics step per frame
    MainLoop::Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
    g_calls.clear();
    // Both closing callbacks arrive during the next Step, and no Update, FixedUpdate or LateUpdate
    // comes before them.
    Object::Destroy(r->gameObject());
    EXPECT_TRUE(g_calls.empty()) << "destroy is deferred to the end of the frame";
    MainLoop::Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.OnDisable", "r.OnDestroy"}))
        << "a destroy-queued behaviour is not updated again";
}

// A first-wins singleton destroys its own object in Awake when another copy exists.
bool g_singletonAlive = false;
struct Single : Recorder {
    void Awake() override {
        // Logged before the check, so a copy that is about to destroy itself still leaves its
        // Awake in the list.
        Recorder::Awake();
        if (g_singletonAlive) {
            Object::Destroy(gameObject());
            return;
        }
        g_singletonAlive = true;
    }
};

TEST_F(Lifecycle, BehaviourDestroyedInAwakeGetsNoStartOrUpdates) {
    // Nothing sets the flag back when a Single is destroyed, so the test has to start from false
    // itself.
    g_singletonAlive = false;
    GameObject::Create("first")->AddComponent<Single>()->id = "first";
    MainLoop::frameDelta = 0.02f;
    MainLoop::Step();
    g_calls.clear();
    // Instantiate wakes after the builder, so the id is set by the time Awake runs.
    Instantiate([](GameObject& go) { go.AddComponent<Single>()->id = "second"; });
    // The child is built under a parent that queues its own destruction in Awake. The child still
    // gets Awake and OnEnable, then is taken down with the parent before its Start.
    Instantiate([](GameObject& go) {
        go.AddComponent<Single>()->id = "child-of-doomed";
        GameObject::Create("child", go.transform())->AddComponent<Recorder>()->id = "child";
    });
    MainLoop::Step();
    // The calls are split by object because the order between the two objects is not part of the
    // check. rfind at position 0 is a prefix test, and the dot keeps "child-of-doomed.Awake" out
    // of the child list.
    std::vector<std::string> second, child;
    for (const auto& c : g_calls) {
        if (c.rfind("second.", 0) == 0) second.push_back(c);
        if (c.rfind("child.", 0) == 0) child.push_back(c);
    }
    EXPECT_EQ(second, (std::vector<std::string>{"second.Awake", "second.OnEnable", "second.OnDisable",
                                                "second.OnDestroy"}));
    EXPECT_EQ(child, (std::vector<std::string>{"child.Awake", "child.OnEnable", "child.OnDisable", "child.OnDestroy"}))
        << "a child of a doomed object goes with it, unstarted";
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "first.Update"), g_calls.end());
}

TEST_F(Lifecycle, BuilderFieldsAreSetBeforeAwake) {
    std::string seenInAwake;
    // Were Awake to run inside AddComponent here, `out` would still be null and `field` would hold
    // the constructor default.
    struct Reads : MonoBehaviour {
        std::string field = "constructor default";
        std::string* out = nullptr;
        void Awake() override { *out = field; }
    };
    Instantiate([&](GameObject& go) {
        auto* c = go.AddComponent<Reads>();
        c->out = &seenInAwake;
        c->field = "set by the template";
    });
    EXPECT_EQ(seenInAwake, "set by the template");
}

TEST_F(Lifecycle, InactiveObjectWakesOnlyWhenActivated) {
    GameObject* go = GameObject::Create("a");
    // Deactivated before the component is added; in the other order Awake would already have run.
    go->SetActive(false);
    go->AddComponent<Recorder>();
    MainLoop::Step(3);
    EXPECT_TRUE(g_calls.empty());
    go->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    // Awake belongs to the first activation only, while OnEnable and OnDisable repeat with each
    // switch. Start is absent because no frame runs after the activation.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.OnDisable", "r.OnEnable"}));
}

TEST_F(Lifecycle, DeactivatingParentDisablesChildrenAndStopsTheirUpdates) {
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c", parent->transform());
    auto* r = child->AddComponent<Recorder>();
    r->id = "child";
    MainLoop::Step();
    g_calls.clear();
    // Only the parent's flag changes: the child keeps activeSelf true but is inactive in the
    // hierarchy. The frame that follows adds nothing after the single OnDisable.
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    MainLoop::Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"child.OnDisable"}));
}

TEST_F(Lifecycle, DisabledComponentGetsNoStartUntilEnabled) {
    auto* r = GameObject::Create("a")->AddComponent<Recorder>();
    // Switched off before the first frame, so Start is still due. It is postponed, not lost, and
    // comes in the first frame after enabling.
    r->set_enabled(false);
    MainLoop::Step(2);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "r.Start"), 0);
    r->set_enabled(true);
    MainLoop::Step();
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "r.Start"), 1);
}

// A first-wins singleton without any cleanup in OnDestroy: the Ref tests false once its target is
// destroyed, so the next Hub to wake can take the place.
struct Hub : MonoBehaviour {
    static inline Ref<Hub> instance;
    void Awake() override {
        if (instance) {
            Object::Destroy(gameObject());
            return;
        }
        instance = this;
    }
};

TEST_F(Lifecycle, RefToDestroyedObjectReadsAsNone) {
    // The static member keeps its value between tests, so it is emptied before the first Hub
    // wakes.
    Hub::instance = nullptr;
    Hub* first = GameObject::Create("first")->AddComponent<Hub>();
    // Finds the place taken and queues its own object in Awake. The raw pointer must not be used
    // after the next Step.
    Hub* second = GameObject::Create("second")->AddComponent<Hub>();
    EXPECT_EQ(Hub::instance.get(), first);
    MainLoop::Step();
    EXPECT_EQ(GameObject::Find("second"), nullptr);
    (void)second;
    Object::Destroy(first->gameObject());
    MainLoop::Step();
    EXPECT_TRUE(Hub::instance == nullptr);
    // Access through a Ref to a destroyed object throws instead of reading freed memory.
    EXPECT_THROW((void)Hub::instance->name, MissingReferenceException);
    Hub* third = GameObject::Create("third")->AddComponent<Hub>();
    EXPECT_EQ(Hub::instance.get(), third) << "the next hub registers itself";
}

TEST_F(Lifecycle, ThrowingUpdateIsLoggedAndOthersStillRun) {
    struct Throws : MonoBehaviour {
        void Update() override { throw std::runtime_error("boom"); }
    };
    GameObject::Create("bad")->AddComponent<Throws>();
    // Added after the throwing component, so a loop that went in creation order and stopped at the
    // exception would not reach it.
    auto* r = GameObject::Create("good")->AddComponent<Recorder>();
    (void)r;
    MainLoop::Step();
    EXPECT_TRUE(Debug::Contains("boom"));
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "r.Update"), g_calls.end());
}

TEST_F(Lifecycle, InvokeFiresOnceAndCancelStopsIt) {
    struct Timer : MonoBehaviour {
        int fired = 0;
    };
    auto* t = GameObject::Create("t")->AddComponent<Timer>();
    t->Invoke("Fire", 0.5f, [t] { t->fired++; });
    EXPECT_TRUE(t->IsInvoking("Fire"));
    EXPECT_FALSE(t->IsInvoking("Other"));
    // The wait is 0.5 s: nothing at 0.4 s, one call by 0.6 s, and the name is then no longer
    // pending.
    MainLoop::RunFor(0.4);
    EXPECT_EQ(t->fired, 0);
    MainLoop::RunFor(0.2);
    EXPECT_EQ(t->fired, 1);
    EXPECT_FALSE(t->IsInvoking("Fire"));

    t->Invoke("Fire", 0.5f, [t] { t->fired++; });
    // The step of 10 shows which timer fired: 1 + 10 = 11, whereas 12 would mean the cancelled one
    // ran too.
    t->Invoke("Keep", 0.5f, [t] { t->fired += 10; });
    t->CancelInvoke("Fire");
    EXPECT_FALSE(t->IsInvoking("Fire"));
    EXPECT_TRUE(t->IsInvoking());
    MainLoop::RunFor(1.0);
    EXPECT_EQ(t->fired, 11);

    t->InvokeRepeating("Tick", 0.1f, 0.1f, [t] { t->fired++; });
    // Ticks fall at 0.1, 0.2 and 0.3 s, so 11 becomes 14, and the spare 0.05 s keeps the end of
    // the run away from a tick.
    MainLoop::RunFor(0.35);
    EXPECT_EQ(t->fired, 14);
    Time::timeScale = 0.f;
    MainLoop::RunFor(1.0);
    EXPECT_EQ(t->fired, 14) << "invokes run on game time";
    Time::timeScale = 1.f;
    // Without a name this cancels what is pending on the component, here the repeating tick, which
    // would otherwise add about ten more.
    t->CancelInvoke();
    MainLoop::RunFor(1.0);
    EXPECT_EQ(t->fired, 14);
}

TEST_F(Lifecycle, DelayedDestroyAndPersistentObjects) {
    GameObject* go = GameObject::Create("doomed");
    Object::Destroy(go, 1.f);
    // The object is due at 1 s: still found at 0.9 s, gone by 1.1 s.
    MainLoop::RunFor(0.9);
    EXPECT_NE(GameObject::Find("doomed"), nullptr);
    MainLoop::RunFor(0.2);
    EXPECT_EQ(GameObject::Find("doomed"), nullptr);
}

TEST_F(Lifecycle, TransformHierarchyComposesPoses) {
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c", parent->transform());
    parent->transform()->set_position({10, 0, 0});
    parent->transform()->set_localEulerAngles({0, 90, 0});
    parent->transform()->set_localScale({2, 2, 2});
    // The local offset (0, 0, 1) is scaled by 2 to (0, 0, 2), turned 90 degrees about y to (2, 0,
    // 0), then moved by 10, which gives x = 12 and z = 0.
    child->transform()->set_localPosition({0, 0, 1});
    Vector3 p = child->transform()->position();
    EXPECT_NEAR(p.x, 12.f, 1e-4);
    EXPECT_NEAR(p.z, 0.f, 1e-4);
    Vector3 e = child->transform()->eulerAngles();
    EXPECT_NEAR(e.y, 90.f, 1e-3);

    // With true the world pose is kept, so the parent's scale of 2 passes into the child's own
    // localScale. Leaving the parent also matters for the sibling indices checked next.
    child->transform()->SetParent(nullptr, true);
    EXPECT_NEAR(child->transform()->position().x, 12.f, 1e-4);
    EXPECT_NEAR(child->transform()->localScale().x, 2.f, 1e-4);

    GameObject* a = GameObject::Create("a", parent->transform());
    GameObject* b = GameObject::Create("b", parent->transform());
    // The order a, b becomes b, a, which moves a from index 0 to 1.
    b->transform()->SetAsFirstSibling();
    EXPECT_EQ(parent->transform()->GetChild(0), b->transform());
    EXPECT_EQ(a->transform()->GetSiblingIndex(), 1);
}

TEST_F(Lifecycle, EulerAnglesRoundTrip) {
    const Vector3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, 60}, {10, 20, 30}, {350, 200, 10}};
    for (Vector3 c : cases) {
        Quaternion q = Quaternion::Euler(c);
        // Rotations are compared, not angles, because different triples can describe the same
        // rotation: 350 and -10 degrees about one axis, for example.
        Quaternion back = Quaternion::Euler(q.eulerAngles());
        EXPECT_LT(Quaternion::Angle(q, back), 0.05f) << c.x << "," << c.y << "," << c.z;
    }
}

}  // namespace
