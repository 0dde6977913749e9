/*
 * Checks the questions game code puts to the physics world: ray casts, sphere overlaps, and the
 * layer names and masks that filter them. Most tests line up unit boxes along the z axis and cast
 * a ray down the row, so the expected hit distance is the box's z less half its width. Queries
 * answer from the transforms as they stand, without a step. The last test steps the world instead,
 * to show that ignored layer pairs also stop contacts and trigger events.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

class PhysicsQuery : public citybus::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        MainLoop::frameDelta = 0.02f;
    }
    // The box has edges of length 1 centred on z, so a ray coming from the origin meets it at z -
    // 0.5. The returned collider lets a test compare hits by pointer or switch the wall off later.
    static BoxCollider* Wall(const std::string& name, float z, int layer, bool trigger = false) {
        GameObject* go = GameObject::Create(name);
        go->layer = layer;
        go->transform()->set_position({0, 0, z});
        auto* box = go->AddComponent<BoxCollider>();
        box->isTrigger = trigger;
        return box;
    }
};

TEST_F(PhysicsQuery, LayerNamesAndMasks) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    // Unknown and empty names both map to -1, and a layer without a name or out of range maps to
    // an empty string; neither lookup throws.
    EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);
    EXPECT_EQ(LayerMask::LayerToName(31), "");
    EXPECT_EQ(LayerMask::LayerToName(-1), "");
    LayerMask::SetLayerName(8, "Bus");
    LayerMask::SetLayerName(25, "OtherBus");
    EXPECT_EQ(LayerMask::LayerToName(8), "Bus");
    // A name without a layer adds no bit, so the mask stays (1 << 8) | (1 << 25) = 33554688.
    EXPECT_EQ(LayerMask::GetMask("Bus", "OtherBus", "Nope"), (1 << 8) | (1 << 25));
    LayerMask::SetLayerName(31, "Ferry");
    // Layer 31 uses the sign bit of the int mask, so the expected value is shifted as unsigned and
    // then cast.
    EXPECT_EQ(LayerMask::GetMask("Ferry"), static_cast<int>(1u << 31));
    // Setters do throw: layers run from 0 to 31, and an index outside that range is refused
    // instead of being shifted into a mask.
    EXPECT_THROW(LayerMask::SetLayerName(32, "x"), std::invalid_argument);
    EXPECT_THROW(LayerMask::SetProjectLayerName(-1, "x"), std::invalid_argument);
    EXPECT_THROW(Physics::IgnoreLayerCollision(-1, 0), std::invalid_argument);
    MainLoop::Reset();
    EXPECT_EQ(LayerMask::NameToLayer("Ferry"), -1) << "a reset is a fresh process";
    EXPECT_EQ(LayerMask::NameToLayer("Bus"), -1);
}

TEST_F(PhysicsQuery, ProjectLayerNamesOutliveAReset) {
    LayerMask::SetProjectLayerName(30, "Tram");
    EXPECT_EQ(LayerMask::NameToLayer("Tram"), 30);
    // A name set at run time covers the project's name until the reset brings "Tram" back.
    LayerMask::SetLayerName(30, "Renamed");
    MainLoop::Reset();
    EXPECT_EQ(LayerMask::NameToLayer("Tram"), 30) << "project settings are kept, like the game's own layers";
    // The project name survives a reset, so it has to be removed by hand or later tests in this
    // process would still find it.
    LayerMask::SetProjectLayerName(30, "");
    EXPECT_EQ(LayerMask::LayerToName(30), "");
}

// One row of the ray table. The triggers value belongs to the single call, while
// globalHitsTriggers is stored in Physics::queriesHitTriggers and counts when the call says
// UseGlobal.
struct RayCase {
    const char* name;
    int layerMask;
    QueryTriggerInteraction triggers;
    bool globalHitsTriggers;
    const char* expected;  // nearest wall hit, "" for none
};

class PhysicsRayMask : public PhysicsQuery, public ::testing::WithParamInterface<RayCase> {};

TEST_P(PhysicsRayMask, RaySkipsMaskedLayersAndTriggersAsAsked) {
    const RayCase& c = GetParam();
    // The ray passes the walls in this order, so the expected name is the first one that neither
    // mask nor trigger setting filters out. For the mask (1 << 9) | 1 with triggers ignored, gate
    // drops out as a trigger, shy and bus by their layers, and car is hit before wall.
    Wall("gate", 3, 0, true);
    Wall("shy", 5, 2);  // Ignore Raycast
    Wall("bus", 8, 8);
    Wall("car", 11, 9);
    Wall("wall", 14, 0);
    Physics::queriesHitTriggers = c.globalHitsTriggers;
    RaycastHit hit;
    bool found = Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit, Physics::Infinity, c.layerMask, c.triggers);
    // On a miss the hit is not read; an empty name stands for "none".
    EXPECT_EQ(found ? hit.collider->gameObject()->name : std::string(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PhysicsRayMask,
    ::testing::Values(
        RayCase{"DefaultHitsTriggers", Physics::DefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, true, "gate"},
        RayCase{"GlobalTriggersOff", Physics::DefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, false, "bus"},
        RayCase{"IgnoreTriggers", Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore, true, "bus"},
        RayCase{"CollideOverridesGlobal", Physics::DefaultRaycastLayers, QueryTriggerInteraction::Collide, false, "gate"},
        RayCase{"IgnoreRaycastOnlyWhenAsked", 1 << 2, QueryTriggerInteraction::UseGlobal, true, "shy"},
        RayCase{"PlayerLayer", 1 << 8, QueryTriggerInteraction::UseGlobal, true, "bus"},
        RayCase{"TrafficOrDefault", (1 << 9) | 1, QueryTriggerInteraction::Ignore, true, "car"},
        RayCase{"NothingMatches", 1 << 20, QueryTriggerInteraction::UseGlobal, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsQuery, RaycastReportsWhereAndWhatItHit) {
    BoxCollider* wall = Wall("wall", 5, 0);
    RaycastHit hit;
    // The direction has length 2, yet the distance must come out in world units: the wall's near
    // face is at 5 - 0.5 = 4.5, not at 2.25.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit));
    EXPECT_EQ(hit.collider, wall);
    EXPECT_EQ(hit.transform, wall->transform());
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4.f)) << "beyond maxDistance";
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}, hit));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit)) << "no direction, no ray";
    EXPECT_FALSE(Physics::Raycast({0, 0, 5}, {0, 0, 1}, hit)) << "starting inside does not hit the same collider";

    // Ground probe far below, as the crane casts down onto the road.
    GameObject* ground = GameObject::Create("ground");
    ground->transform()->set_position({0, -100, 0});
    // The slab is 1 high around y = -100, so its top lies at -99.5. No maximum distance is given,
    // so the default has to reach that far.
    ground->AddComponent<BoxCollider>()->size = {1000, 1, 1000};
    ASSERT_TRUE(Physics::Raycast({3, 0, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 99.5f, 1e-3f);
}

TEST_F(PhysicsQuery, RaycastSeesTransformsAsTheyAreNow) {
    BoxCollider* wall = Wall("wall", 5, 0);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    // The near face moves to 2 - 0.5 = 1.5. An answer of 4.5 would mean that the query still used
    // the old pose.
    wall->transform()->set_position({0, 0, 2});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit)) << "no physics step in between";
    EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
    // An inactive object and a disabled collider are two separate ways to leave the queries, so
    // the object is made active again before the second is tried.
    wall->gameObject()->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    wall->gameObject()->SetActive(true);
    wall->set_enabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
}

TEST_F(PhysicsQuery, RaycastNamesTheColliderOfACompoundBody) {
    GameObject* bus = GameObject::Create("bus");
    auto* rb = bus->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    std::vector<BoxCollider*> parts;
    for (float x : {-2.f, 2.f}) {
        GameObject* part = GameObject::Create(x < 0 ? "left" : "right", bus->transform());
        part->transform()->set_localPosition({x, 0, 0});
        parts.push_back(part->AddComponent<BoxCollider>());
    }
    // Moved after the parts were attached, so the hits also prove that child shapes follow their
    // parent.
    bus->transform()->set_position({0, 0, 10});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({2, 0, 0}, {0, 0, 1}, hit));
    // The hit names the part that was struck, while rigidbody names the body on the parent. The
    // parts span 1.5 to 2.5 on either side, which leaves x = 0 free.
    EXPECT_EQ(hit.collider, parts[1]);
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({-2, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, parts[0]);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit)) << "the gap between them";
}

TEST_F(PhysicsQuery, RaycastAllListsEveryHitNearestFirst) {
    // Created out of order on purpose, so the sorted result cannot come from the order of
    // creation.
    Wall("c", 9, 0);
    Wall("a", 3, 0);
    Wall("b", 6, 0);
    Wall("skipped", 7.5f, 8);
    std::vector<std::string> names;
    for (const RaycastHit& h : Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100.f, ~(1 << 8))) {
        names.push_back(h.collider->gameObject()->name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
    // Within a length of 4 the ray reaches the face of "a" at 2.5 but not that of "b" at 5.5.
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 4.f).size(), 1u);
}

TEST_F(PhysicsQuery, OverlapSphereFindsTouchingCollidersOnTheMask) {
    // The near face is at 1.2 - 0.5 = 0.7, inside the radius of 1, though the box's centre is
    // outside. The bus mirrors it on the other side, and "far" begins at 3.5.
    BoxCollider* near = Wall("near", 1.2f, 0);
    Wall("far", 4, 0);
    LayerMask::SetLayerName(8, "Bus");
    BoxCollider* bus = Wall("bus", -1.2f, 8);
    GameObject* inside = GameObject::Create("inside");
    auto* ball = inside->AddComponent<SphereCollider>();
    ball->radius = 0.1f;
    auto found = Physics::OverlapSphere({0, 0, 0}, 1.f);
    EXPECT_EQ(found.size(), 3u);
    // Looked up one by one, since the order of the results is not part of what is tested.
    EXPECT_NE(std::find(found.begin(), found.end(), near), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), bus), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), ball), found.end()) << "wholly inside counts";
    auto buses = Physics::OverlapSphere({0, 0, 0}, 1.f, LayerMask::GetMask("Bus"));
    ASSERT_EQ(buses.size(), 1u);
    EXPECT_EQ(buses[0], bus);
    // A negative radius finds nothing, even with the ball at the very centre.
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, -1.f).empty());
}

TEST_F(PhysicsQuery, IgnoredLayerPairsPassThroughAndRaiseNothing) {
    struct Log : MonoBehaviour {
        int collisions = 0, triggers = 0, triggerExits = 0;
        void OnCollisionEnter(const Collision&) override { ++collisions; }
        void OnTriggerEnter(Collider*) override { ++triggers; }
        void OnTriggerExit(Collider*) override { ++triggerExits; }
    };
    // Builds a falling unit box and returns its Log, through which the test reads both the
    // counters and the transform.
    auto drop = [](const char* name, float x, int layer) {
        GameObject* go = GameObject::Create(name);
        go->layer = layer;
        go->transform()->set_position({x, 2, 0});
        go->AddComponent<BoxCollider>();
        go->AddComponent<Rigidbody>();
        return go->AddComponent<Log>();
    };
    GameObject* ground = GameObject::Create("ground");
    ground->layer = 9;
    ground->transform()->set_position({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {20, 1, 20};
    Physics::IgnoreLayerCollision(8, 9);
    // The pair is asked for in reverse order, because ignoring has to work both ways.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    Log* ghost = drop("ghost", -3, 8);
    Log* solid = drop("solid", 3, 0);
    // Two seconds of free fall are about 19.6, so the ghost ends far below -5, while the solid box
    // has come to rest with its centre at 0.5.
    MainLoop::RunFor(2.0);
    EXPECT_LT(ghost->transform()->position().y, -5.f) << "fell through the ignored ground";
    EXPECT_NEAR(solid->transform()->position().y, 0.5f, 0.03f);
    EXPECT_EQ(ghost->collisions, 0);
    EXPECT_EQ(solid->collisions, 1);

    // A trigger pair between ignored layers ends when the matrix changes.
    GameObject* zone = GameObject::Create("zone");
    zone->layer = 25;
    // Placed where the solid box rests, so the overlap begins without either object moving.
    zone->transform()->set_position({3, 0.5f, 0});
    zone->AddComponent<BoxCollider>()->isTrigger = true;
    MainLoop::Step(2);
    EXPECT_EQ(solid->triggers, 1);
    // Ignoring the pair while the two overlap must end the trigger with an exit, though nothing
    // moved.
    Physics::IgnoreLayerCollision(0, 25);
    MainLoop::Step(2);
    EXPECT_EQ(solid->triggerExits, 1);
    // Passing false lifts the ignore. The boxes still overlap, so this counts as a new entry and
    // triggers rises to 2.
    Physics::IgnoreLayerCollision(0, 25, false);
    MainLoop::Step(2);
    EXPECT_EQ(solid->triggers, 2);
}

}  // namespace
