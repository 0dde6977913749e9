/*
 * Moves kinematic and dynamic bodies through trigger volumes frame by frame and checks which
 * objects hear enter, stay and exit, and how often. TriggerLog is the shared recorder: placed on
 * the zone or on the mover, it counts callbacks and flags those that arrive out of order. The
 * tests build their objects first, then advance with MainLoop::Step and read the logs, because the
 * frames deliver the callbacks. Two table-driven fixtures cover ways of crossing a zone and ways
 * of ending an overlap; the other tests cover static colliders, re-entry, handlers that destroy or
 * throw, and a very large volume.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

// Counts trigger callbacks and checks each Stay and Exit follows an Enter from the same collider.
struct TriggerLog : MonoBehaviour {
    int enters = 0, stays = 0, exits = 0;
    std::vector<std::string> events;
    // Works as a multiset of open contacts: an Enter adds one entry and an Exit takes one away.
    // After two enters from the same collider, one exit still leaves an entry, so a following Stay
    // counts as in order.
    std::vector<Collider*> inside;
    bool outOfOrder = false;
    int* exitsSeen = nullptr;  // outlives the log when its object is destroyed
    void OnTriggerEnter(Collider* c) override {
        ++enters;
        events.push_back("enter " + c->gameObject()->name);
        inside.push_back(c);  // twice when two of our colliders touch it
    }
    void OnTriggerStay(Collider* c) override {
        ++stays;
        if (std::find(inside.begin(), inside.end(), c) == inside.end()) outOfOrder = true;
    }
    void OnTriggerExit(Collider* c) override {
        ++exits;
        if (exitsSeen) ++*exitsSeen;
        // The name is read through the collider during the callback, so the collider and its
        // object must still be readable here even when the exit comes from their destruction.
        events.push_back("exit " + c->gameObject()->name);
        auto it = std::find(inside.begin(), inside.end(), c);
        // Erases one match and keeps any duplicate for its own exit. The flag is never reset, so
        // one stray callback anywhere in a run shows at the end.
        if (it == inside.end()) outOfOrder = true; else inside.erase(it);
    }
};

class PhysicsTrigger : public citybus::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // At 0.02 s a frame, a move of 0.1 per frame equals 5 m/s, which lets the scripted movers
        // and the dynamic one cover the same path. Set after the base SetUp so that nothing done
        // there replaces it.
        MainLoop::frameDelta = 0.02f;
    }
    // Builds a trigger box reaching 1 unit to each side of `at`. Without a body it depends on the
    // visitor to bring one; with `withBody` it gets a kinematic one. The returned log also leads
    // back to the zone object through gameObject().
    static TriggerLog* Zone(Vector3 at = {}, bool withBody = false) {
        GameObject* go = GameObject::Create("zone");
        go->transform()->set_position(at);
        auto* box = go->AddComponent<BoxCollider>();
        box->size = {2, 2, 2};
        box->isTrigger = true;
        if (withBody) go->AddComponent<Rigidbody>()->isKinematic = true;
        return go->AddComponent<TriggerLog>();
    }
};

// The first three values differ in how the bus is moved: by its transform, by MovePosition or by
// velocity. The last three use MovePosition and vary where the colliders sit and which side is the
// trigger.
enum class Mover { Kinematic, KinematicMovePosition, Dynamic, TwoColliders, ChildCollider, TriggerOnMover };

struct PassCase {
    const char* name;
    Mover mover;
    int pairs;  // collider pairs the zone sees
};

class PhysicsTriggerPass : public PhysicsTrigger, public ::testing::WithParamInterface<PassCase> {};

TEST_P(PhysicsTriggerPass, EnterStayExitOncePerColliderPair) {
    const PassCase& c = GetParam();
    TriggerLog* zone = nullptr;
    GameObject* bus = GameObject::Create("bus");
    bus->transform()->set_position({-5, 0, 0});
    auto* rb = bus->AddComponent<Rigidbody>();
    rb->useGravity = false;
    // A kinematic body goes where the loop below puts it; the dynamic case is carried by its
    // velocity instead, with gravity off so it does not drop below the zone.
    rb->isKinematic = c.mover != Mover::Dynamic;
    GameObject* holder = bus;
    if (c.mover == Mover::ChildCollider) {
        holder = GameObject::Create("body", bus->transform());
        // The sphere of radius 0.4 then spans y from -0.2 to 0.6, still well inside the zone's -1
        // to 1. The offset makes the collider's object and the body's object stand at different
        // places.
        holder->transform()->set_localPosition({0, 0.2f, 0});
    }
    auto* first = holder->AddComponent<SphereCollider>();
    first->radius = 0.4f;
    if (c.mover == Mover::TwoColliders) {
        auto* second = holder->AddComponent<CapsuleCollider>();
        second->radius = 0.3f;
        second->height = 1.2f;
        // Shifted sideways, the capsule spans z from 0.2 to 0.8, so it crosses the zone as well
        // and forms a second pair of its own.
        second->center = {0, 0, 0.5f};
    }
    // Here the roles are swapped: the bus carries the trigger, and `zone` points to the log of a
    // solid wall without a body. The expectations below stay the same, which shows that both sides
    // hear the callbacks whichever one is the trigger.
    if (c.mover == Mover::TriggerOnMover) {
        first->isTrigger = true;
        GameObject* wall = GameObject::Create("wall");
        wall->AddComponent<BoxCollider>()->size = {2, 2, 2};
        zone = wall->AddComponent<TriggerLog>();
    } else {
        zone = Zone();
    }
    auto* busLog = bus->AddComponent<TriggerLog>();
    // Stays null unless the collider sits on a child. In that case both the child and the body's
    // object must hear the pair.
    TriggerLog* holderLog = holder != bus ? holder->AddComponent<TriggerLog>() : nullptr;

    if (c.mover == Mover::Dynamic) rb->set_velocity({5, 0, 0});
    for (int i = 0; i < 100; ++i) {  // two seconds at 5 m/s: from x = -5 to x = +5
        if (c.mover == Mover::Kinematic) bus->transform()->Translate({0.1f, 0, 0});
        // The target is built from the current position, so the bus gains 0.1 per frame only if
        // the previous move has already reached the transform.
        if (c.mover == Mover::KinematicMovePosition || c.mover == Mover::ChildCollider || c.mover == Mover::TwoColliders ||
            c.mover == Mover::TriggerOnMover)
            rb->MovePosition(bus->transform()->position() + Vector3{0.1f, 0, 0});
        MainLoop::Step();
    }
    // Extra frames after the scripted movement leave time for a late exit or a wrong second enter
    // to show up before the counts are read.
    MainLoop::Step(20);
    // Guards the counts below: a bus that never got across could not have produced the exits. The
    // margin below 5 absorbs rounding from adding 0.1 a hundred times.
    EXPECT_GT(bus->transform()->position().x, 4.5f);
    EXPECT_EQ(zone->enters, c.pairs);
    EXPECT_EQ(zone->exits, c.pairs);
    // The sphere overlaps while its centre is within 1 + 0.4 of the zone's centre, which is 2.8
    // units or about 28 frames. Ten per pair is a loose floor that does not depend on the exact
    // frame of entry or exit.
    EXPECT_GT(zone->stays, 10 * c.pairs);
    EXPECT_FALSE(zone->outOfOrder);
    EXPECT_EQ(busLog->enters, c.pairs) << "the body's object hears its colliders' triggers";
    EXPECT_EQ(busLog->exits, c.pairs);
    EXPECT_FALSE(busLog->outOfOrder);
    if (holderLog) {
        EXPECT_EQ(holderLog->enters, 1);
        EXPECT_EQ(holderLog->exits, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PhysicsTriggerPass,
                         ::testing::Values(PassCase{"Kinematic", Mover::Kinematic, 1},
                                           PassCase{"KinematicMovePosition", Mover::KinematicMovePosition, 1},
                                           PassCase{"Dynamic", Mover::Dynamic, 1},
                                           PassCase{"TwoColliders", Mover::TwoColliders, 2},
                                           PassCase{"ChildCollider", Mover::ChildCollider, 1},
                                           PassCase{"TriggerOnMover", Mover::TriggerOnMover, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The rule: a trigger fires against another collider only when one of the two has a Rigidbody.
TEST_F(PhysicsTrigger, StaticCollidersInsideATriggerNeedABodyToCount) {
    TriggerLog* zone = Zone();
    GameObject* post = GameObject::Create("post");
    post->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    GameObject* otherZone = GameObject::Create("otherZone");
    auto* t = otherZone->AddComponent<SphereCollider>();
    t->isTrigger = true;
    MainLoop::Step(5);
    EXPECT_EQ(zone->enters, 0);
    post->AddComponent<Rigidbody>()->isKinematic = true;
    MainLoop::Step(5);
    // Comparing the whole list also shows that otherZone, still without a body, adds no event when
    // the post gets one.
    EXPECT_EQ(zone->events, (std::vector<std::string>{"enter post"}));

    // A zone with a body sees the static post and the other trigger.
    TriggerLog* moving = Zone({0.5f, 0, 0}, true);
    MainLoop::Step(2);
    EXPECT_EQ(moving->enters, 3) << "post, otherZone and the first zone";
}

struct EndCase {
    const char* name;
    // Performs the ending. It gets both objects and the bus collider, so a case can act on a
    // component, an object or the hierarchy.
    std::function<void(GameObject* bus, Collider* busCollider, GameObject* zone)> end;
    int zoneExits, busExits;  // a side that is inactive or being destroyed hears nothing
};

class PhysicsTriggerEnd : public PhysicsTrigger, public ::testing::WithParamInterface<EndCase> {};

TEST_P(PhysicsTriggerEnd, RemovingOneSideGivesExactlyOneExit) {
    const EndCase& c = GetParam();
    TriggerLog* zone = Zone();
    GameObject* bus = GameObject::Create("bus");
    auto* col = bus->AddComponent<SphereCollider>();
    bus->AddComponent<Rigidbody>()->isKinematic = true;
    // Kept outside the log because several cases destroy the bus together with its TriggerLog;
    // reading the log's own counter afterwards would use a dead object. The zone is never
    // destroyed, so its log can be read directly.
    int busExits = 0;
    bus->AddComponent<TriggerLog>()->exitsSeen = &busExits;
    MainLoop::Step(3);
    // The endings mean something only from an established overlap, so the test stops here if there
    // is none.
    ASSERT_EQ(zone->enters, 1);

    struct Ender : MonoBehaviour {
        std::function<void()> fn;
        void Update() override {
            // The exchange empties `fn` before the call, so later frames do nothing, while the
            // returned temporary keeps the closure alive until the call ends.
            if (fn) std::exchange(fn, nullptr)();
        }
    };
    // Ended from game code during a frame, as a script would.
    GameObject::Create("script")->AddComponent<Ender>()->fn = [&] { c.end(bus, col, zone->gameObject()); };
    MainLoop::Step(10);
    EXPECT_EQ(zone->exits, c.zoneExits);
    EXPECT_EQ(busExits, c.busExits);
    EXPECT_EQ(zone->enters, 1) << "nothing comes back";
    EXPECT_FALSE(zone->outOfOrder);
}

// The two numbers are the exits expected by the zone and by the bus. A disabled collider gives 1,
// 1, but a destroyed one gives 1, 0, although the bus object itself lives on. When the zone turns
// solid the shapes still overlap, yet the pair has no trigger left, so both sides hear an exit.
INSTANTIATE_TEST_SUITE_P(
    Table, PhysicsTriggerEnd,
    ::testing::Values(
        EndCase{"ColliderDisabled", [](GameObject*, Collider* c, GameObject*) { c->set_enabled(false); }, 1, 1},
        EndCase{"ObjectDeactivated", [](GameObject* bus, Collider*, GameObject*) { bus->SetActive(false); }, 1, 0},
        EndCase{"ObjectDestroyed", [](GameObject* bus, Collider*, GameObject*) { Object::Destroy(bus); }, 1, 0},
        EndCase{"ColliderDestroyed", [](GameObject*, Collider* c, GameObject*) { Object::Destroy(c); }, 1, 0},
        EndCase{"ParentDestroyed",
                [](GameObject* bus, Collider*, GameObject*) {
                    // The destruction is aimed at a new parent, so it reaches the bus only through
                    // the hierarchy and must still end the contact.
                    GameObject* parent = GameObject::Create("parent");
                    bus->transform()->SetParent(parent->transform());
                    Object::Destroy(parent);
                },
                1, 0},
        EndCase{"ZoneDeactivated", [](GameObject*, Collider*, GameObject* zone) { zone->SetActive(false); }, 0, 1},
        EndCase{"ZoneTurnedSolid",
                [](GameObject*, Collider*, GameObject* zone) { zone->GetComponent<BoxCollider>()->isTrigger = false; },
                1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The bus never moves: switching its collider off and on is enough to close the contact and open a
// new one. The frames between the switches let each state be noticed.
TEST_F(PhysicsTrigger, ReenabledColliderEntersAgain) {
    TriggerLog* zone = Zone();
    GameObject* bus = GameObject::Create("bus");
    auto* col = bus->AddComponent<SphereCollider>();
    bus->AddComponent<Rigidbody>()->isKinematic = true;
    MainLoop::Step(2);
    col->set_enabled(false);
    MainLoop::Step(2);
    col->set_enabled(true);
    MainLoop::Step(2);
    EXPECT_EQ(zone->events, (std::vector<std::string>{"enter bus", "exit bus", "enter bus"}));
}

TEST_F(PhysicsTrigger, HandlerThatDestroysTheVisitorGetsNoSecondCall) {
    struct Coin : MonoBehaviour {
        int* taken = nullptr;
        void OnTriggerEnter(Collider* other) override {
            if (!other->CompareTag("BusBody")) return;
            // Counts through a pointer because the coin itself is gone by the time the test reads
            // the result.
            ++*taken;
            Object::Destroy(gameObject());
        }
    };
    int taken = 0;
    GameObject* coinObject = GameObject::Create("coin");
    auto* coinShape = coinObject->AddComponent<SphereCollider>();
    coinShape->isTrigger = true;
    // A Ref reads as null once its object is destroyed, which the check after the loop relies on.
    // A raw pointer could not tell.
    Ref<Coin> coinRef = coinObject->AddComponent<Coin>();
    coinRef->taken = &taken;
    GameObject* bus = GameObject::Create("bus");
    bus->tag = "BusBody";
    bus->transform()->set_position({-3, 0, 0});
    bus->AddComponent<BoxCollider>();
    bus->AddComponent<Rigidbody>()->isKinematic = true;
    auto* busLog = bus->AddComponent<TriggerLog>();
    // Sixty moves of 0.1 take the bus from x = -3 to x = 3, right across the coin's place, so a
    // coin that survived its first contact would have frames left in which to be taken again.
    for (int i = 0; i < 60; ++i) {
        bus->transform()->Translate({0.1f, 0, 0});
        MainLoop::Step();
    }
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(coinRef.get(), nullptr);
    EXPECT_EQ(busLog->enters, 1);
    EXPECT_EQ(busLog->exits, 1) << "the bus hears the coin go";
    EXPECT_FALSE(busLog->outOfOrder);
}

TEST_F(PhysicsTrigger, ThrowingHandlerIsLoggedAndOthersStillHear) {
    struct Throws : MonoBehaviour {
        void OnTriggerEnter(Collider*) override { throw std::runtime_error("boom"); }
    };
    TriggerLog* zone = Zone();
    zone->gameObject()->AddComponent<Throws>();
    // Added after the throwing component, so this log shows that the exception does not keep the
    // event from another component of the same object.
    auto* after = zone->gameObject()->AddComponent<TriggerLog>();
    GameObject* bus = GameObject::Create("bus");
    bus->AddComponent<SphereCollider>();
    bus->AddComponent<Rigidbody>()->isKinematic = true;
    MainLoop::Step(2);
    EXPECT_EQ(after->enters, 1);
    EXPECT_TRUE(Debug::Contains("boom"));
}

}  // namespace

namespace {

// A bus-sized body crossing a volume kilometres long: overlap tests misjudge shapes this far
// apart in size unless the containment is checked as well.
TEST_F(PhysicsTrigger, SmallBodyDeepInsideAHugeVolumeNeverLeavesUntilItDoes) {
    GameObject* zoneGo = GameObject::Create("stream");
    zoneGo->transform()->set_position({0, 10, 4000});
    auto* box = zoneGo->AddComponent<BoxCollider>();
    // Around its centre the volume spans x from -90 to 90, y from -10 to 30 and z from -200 to
    // 8200. The bus starts at z = 10, already inside, so the single enter comes from the starting
    // overlap.
    box->size = {180, 40, 8400};
    box->isTrigger = true;
    auto* log = zoneGo->AddComponent<TriggerLog>();

    GameObject* bus = GameObject::Create("bus");
    bus->transform()->set_position({1.7f, 0.7f, 10});
    auto* rb = bus->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    GameObject* body = GameObject::Create("body", bus->transform());
    auto* shape = body->AddComponent<BoxCollider>();
    shape->size = {2.5f, 3, 11.5f};
    shape->center = {0, 1.3f, 0};
    // 20 m/s along a gentle wave, past the far end.
    for (int step = 0; step < 22000; ++step) {
        // Computed from the step number rather than summed, so rounding does not build up over
        // 22000 steps. The last z is about 8809.6; the body, 5.75 long on either side of its
        // centre, is clear of the far end at about 8206.
        float z = 10.f + 0.4f * static_cast<float>(step);
        rb->MovePosition({1.7f + 40.f * std::sin(z / 400.f), 0.7f, z});
        // The yaw follows the path: the slope of 40 * sin(z / 400) is 0.1 * cos(z / 400), and a
        // slope of 0.1 is about 5.7 degrees. The swing of 40 keeps the bus far from the side
        // walls, so the far end is the one place to leave.
        rb->MoveRotation(Quaternion::Euler({0, 5.7f * std::cos(z / 400.f), 0}));
        MainLoop::Step();
    }
    EXPECT_EQ(log->enters, 1);
    EXPECT_EQ(log->exits, 1) << "only when it drove out at the far end";
}

}  // namespace
