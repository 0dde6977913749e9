#include <gtest/gtest.h>

#include <cmath>

#include "engine/ai/NavMeshAgent.h"
#include "engine/ai/NavMeshAgentDouble.h"
#include "engine/ai/NavMeshSurface.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainLoop.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

// A bus stop's pavement, 20 m by 8 m, with a shelter wall across most of its width, and a
// separate island 10 m away that no one can walk to.
class Navigation : public citybus::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameObject* stop = GameObject::Create("stop");
        surface = stop->AddComponent<NavMeshSurface>();
        Box("pavement", stop, {0, -0.1f, 0}, {20, 0.2f, 8});
        Box("shelter wall", stop, {0, 1, -1}, {0.4f, 2, 6});  // leaves a gap from z = 2 to 4
        Box("island", stop, {0, -0.1f, 20}, {6, 0.2f, 6});
    }

    static GameObject* Box(const char* name, GameObject* parent, Vector3 at, Vector3 size) {
        GameObject* go = GameObject::Create(name, parent ? parent->transform() : nullptr);
        go->transform()->set_position(at);
        go->AddComponent<BoxCollider>()->size = size;
        return go;
    }

    static NavMeshAgent* Passenger(Vector3 at) {
        GameObject* go = GameObject::Create("passenger");
        go->transform()->set_position(at);
        auto* a = go->AddComponent<NavMeshAgent>();
        a->speed = 2.f;
        return a;
    }

    NavMeshSurface* surface = nullptr;
};

TEST_F(Navigation, WalksAroundTheWallToTheDestinationAndArrivesAtZero) {
    ASSERT_TRUE(surface->BuildNavMesh());
    NavMeshAgent* a = Passenger({-6, 0, -2});
    ASSERT_TRUE(a->SetDestination({6, 0, -2}));
    float first = a->remainingDistance();
    EXPECT_GT(first, 12.5f) << "longer than the straight line through the wall";
    EXPECT_LT(first, 20.f);
    float lastSeen = first, maxAbsX = 0.f;
    bool passedGap = false;
    for (int i = 0; i < 60 * 15 && a->remainingDistance() > 0.f; ++i) {
        MainLoop::Step();
        Vector3 p = a->transform()->position();
        if (std::fabs(p.x) < 0.5f) passedGap = passedGap || p.z > 1.9f;
        maxAbsX = std::max(maxAbsX, std::fabs(p.x));
        EXPECT_LE(a->remainingDistance(), lastSeen + 1e-4f);
        lastSeen = a->remainingDistance();
    }
    EXPECT_TRUE(passedGap) << "it went through the gap beside the wall";
    EXPECT_EQ(a->remainingDistance(), 0.f);
    EXPECT_FALSE(a->hasPath());
    Vector3 p = a->transform()->position();
    EXPECT_NEAR(p.x, 6.f, 0.05f);
    EXPECT_NEAR(p.z, -2.f, 0.05f);
    EXPECT_NEAR(p.y, 0.f, 0.15f) << "on the pavement's top";
    MainLoop::Step();
    EXPECT_EQ(a->velocity().magnitude(), 0.f) << "standing once arrived";
}

TEST_F(Navigation, SpeedStopAndDisableAreHonoured) {
    ASSERT_TRUE(surface->BuildNavMesh());
    NavMeshAgent* a = Passenger({-8, 0, 3});
    ASSERT_TRUE(a->SetDestination({8, 0, 3}));
    MainLoop::RunFor(1.0);
    EXPECT_NEAR(a->transform()->position().x, -6.f, 0.1f) << "2 m in a second";
    EXPECT_GT(a->transform()->rotation().eulerAngles().y, 80.f) << "facing the way it walks (+X)";
    a->isStopped = true;
    MainLoop::RunFor(1.0);
    EXPECT_NEAR(a->transform()->position().x, -6.f, 0.1f);
    a->isStopped = false;
    a->set_enabled(false);
    MainLoop::RunFor(1.0);
    EXPECT_NEAR(a->transform()->position().x, -6.f, 0.1f);
    a->set_enabled(true);
    MainLoop::RunFor(1.0);
    EXPECT_NEAR(a->transform()->position().x, -4.f, 0.1f) << "goes on where it stood";
}

TEST_F(Navigation, UnreachableOrOffTheSurfaceGivesNoPath) {
    ASSERT_TRUE(surface->BuildNavMesh());
    NavMeshAgent* a = Passenger({-6, 0, 0});
    EXPECT_FALSE(a->SetDestination({0, 0, 20})) << "the island is not connected";
    EXPECT_FALSE(a->hasPath());
    EXPECT_EQ(a->remainingDistance(), 0.f);
    EXPECT_FALSE(a->SetDestination({60, 0, 0})) << "far off every surface";
    NavMeshAgent* lost = Passenger({100, 0, 100});
    EXPECT_FALSE(lost->isOnNavMesh());
    EXPECT_FALSE(lost->SetDestination({0, 0, 3}));
    EXPECT_TRUE(lost->Warp({-9.5f, 0, 4.5f})) << "near the edge: put onto the surface";
    EXPECT_TRUE(lost->isOnNavMesh());
    EXPECT_TRUE(lost->SetDestination({0, 0, 3}));
}

TEST_F(Navigation, OnlyStaticSolidBoxesCount) {
    NavMeshSurface* bare = GameObject::Create("empty")->AddComponent<NavMeshSurface>();
    EXPECT_FALSE(bare->BuildNavMesh()) << "nothing below it";
    EXPECT_FALSE(bare->hasData());

    // A bus parked on its own: its body is a Rigidbody's, so no one walks on its roof.
    GameObject* bus = GameObject::Create("bus");
    bus->transform()->set_position({0, 0, 60});
    bus->AddComponent<Rigidbody>()->isKinematic = true;
    bus->AddComponent<BoxCollider>()->size = {3, 3, 12};
    GameObject* zone = Box("stop zone", nullptr, {0, 0, 60}, {20, 2, 20});
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    NavMeshSurface* around = GameObject::Create("around the bus")->AddComponent<NavMeshSurface>();
    around->collectObjects = NavMeshSurface::CollectObjects::Volume;
    around->center = {0, 0, 60};
    EXPECT_FALSE(around->BuildNavMesh()) << "neither the bus nor the trigger zone is ground";

    ASSERT_TRUE(surface->BuildNavMesh());
    surface->set_enabled(false);
    EXPECT_TRUE(NavMeshSurface::ActiveSurfaces().empty()) << "a disabled surface is walked on by none";
}

}  // namespace

namespace {

class NavigationDouble : public citybus::test::EngineTest {};

TEST_F(NavigationDouble, WalksItsScriptedWayWithoutAnySurface) {
    GameObject* go = GameObject::Create("passenger");
    auto* a = go->AddComponent<NavMeshAgentDouble>();
    a->speed = 4.f;
    a->scriptedCorners = {{3, 0, 4}};
    a->unreachable = {{9, 9, 9}};
    EXPECT_FALSE(a->SetDestination({9, 9, 9}));
    ASSERT_TRUE(a->SetDestination({3, 0, 10}));
    EXPECT_FLOAT_EQ(a->remainingDistance(), 11.f) << "5 m to the corner, 6 m on";
    MainLoop::RunFor(1.0);
    EXPECT_NEAR(a->remainingDistance(), 7.f, 0.1f);
    MainLoop::RunFor(2.0);
    EXPECT_EQ(a->remainingDistance(), 0.f);
    EXPECT_EQ(go->transform()->position(), Vector3(3, 0, 10));
    EXPECT_EQ(a->plans(), 2);
}

}  // namespace
