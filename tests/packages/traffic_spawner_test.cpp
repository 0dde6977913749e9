#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Transform.h"
#include "packages/traffic/TrafficSpawnerDouble.h"
#include "tests/packages/traffic_fixture.h"

using namespace engine;
using traffic::TrafficCar;
using traffic::TrafficSpawner;

namespace citybus::test {
namespace {

class TrafficSpawnerTest : public TrafficTest {};

struct DensityCase {
    int maxActive;
    float referenceSpeed;  // m/s along the road
};

TEST_F(TrafficSpawnerTest, KeepsTheMaximumOfActiveCarsAroundTheReferenceObject) {
    const DensityCase cases[] = {{5, 0.f}, {10, 0.f}, {25, 0.f}, {40, 0.f}, {10, 15.f}, {40, 15.f}};
    for (const DensityCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "max " << c.maxActive << " reference at " << c.referenceSpeed << " m/s");
        MainLoop::Reset();
        Random::InitState(11);
        Ground();
        Traffic(Road(), c.maxActive);
        MainLoop::RunFor(1.0);
        ASSERT_TRUE(spawner->trafficStarted());
        // The reference object drives up the road as the bus would; cars left behind come back ahead.
        for (int s = 0; s < 60; ++s) {
            Vector3 p = reference->transform()->position();
            reference->transform()->set_position({p.x, p.y, p.z + c.referenceSpeed});
            MainLoop::RunFor(1.0);
        }
        EXPECT_EQ(CountAround(spawner->despawnDistance), c.maxActive);
        EXPECT_EQ(spawner->ActiveVehiclesAround(), c.maxActive);
        EXPECT_EQ(static_cast<int>(spawner->ActiveCars().size()), c.maxActive);
        for (auto& r : spawner->spawnedVehicles) {
            ASSERT_NE(r.get(), nullptr);
            EXPECT_EQ(r->transform()->parent(), spawner->Container()->transform());
            EXPECT_EQ(r->layer, TrafficSpawner::VehicleLayer);
        }
    }
}

TEST_F(TrafficSpawnerTest, ALoweredOrRaisedMaximumIsFollowed) {
    Random::InitState(3);
    Ground();
    Traffic(Road(), 20);
    MainLoop::RunFor(5.0);
    ASSERT_EQ(spawner->ActiveVehiclesAround(), 20);
    spawner->maxActiveVehicles = 8;
    MainLoop::RunFor(1.0);
    EXPECT_EQ(static_cast<int>(spawner->ActiveCars().size()), 8);
    spawner->maxActiveVehicles = 30;
    MainLoop::RunFor(10.0);
    EXPECT_EQ(spawner->ActiveVehiclesAround(), 30);
    EXPECT_EQ(static_cast<int>(spawner->ActiveCars().size()), 30);
}

TEST_F(TrafficSpawnerTest, CreateAllMakesTheCarsAnewStandingUntilStarted) {
    Random::InitState(5);
    Ground();
    Traffic(Road(), 6);
    manager->set_enabled(false);  // the game drives the calls itself here
    MainLoop::RunFor(0.1);
    spawner->CreateAllVehicles();
    ASSERT_EQ(spawner->spawnedVehicles.size(), 6u);
    std::vector<Ref<GameObject>> first = spawner->spawnedVehicles;
    spawner->CreateAllVehicles();
    MainLoop::Step();
    for (auto& r : first) EXPECT_EQ(r.get(), nullptr) << "the earlier cars are gone";
    ASSERT_EQ(spawner->spawnedVehicles.size(), 6u);
    EXPECT_FALSE(spawner->trafficStarted());
    manager->set_enabled(true);
    MainLoop::RunFor(3.0);
    // Made but not started by the manager: it starts what is there without making more.
    EXPECT_TRUE(spawner->trafficStarted());
    EXPECT_EQ(spawner->spawnedVehicles.size(), 6u);
}

TEST_F(TrafficSpawnerTest, NoCarIsMadeWithoutLanesOrAReferenceObject) {
    Ground();
    Traffic(std::make_shared<traffic::LaneGraph>(), 10);
    MainLoop::RunFor(1.0);
    EXPECT_TRUE(spawner->spawnedVehicles.empty());
    spawner->laneGraph = Road();
    spawner->referenceObject = nullptr;
    spawner->CreateAllVehicles();
    EXPECT_TRUE(spawner->spawnedVehicles.empty());
}

class TrafficDeterminismTest : public TrafficTest {
protected:
    std::vector<Vector3> Run(std::uint32_t seed) {
        MainLoop::Reset();
        Random::InitState(seed);
        Ground();
        Traffic(Road(), 15);
        MainLoop::Step(60 * 30);
        std::vector<Vector3> out;
        for (auto& r : spawner->spawnedVehicles) out.push_back(r.get() ? r->transform()->position() : Vector3{});
        return out;
    }
};

TEST_F(TrafficDeterminismTest, TheSameSeedGivesTheSameTrafficAndAnotherSeedOther) {
    std::vector<Vector3> a = Run(42), b = Run(42), c = Run(43);
    ASSERT_EQ(a.size(), 15u);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].x, b[i].x) << i;
        EXPECT_EQ(a[i].z, b[i].z) << i;
    }
    float apart = 0.f;
    for (size_t i = 0; i < std::min(a.size(), c.size()); ++i) apart = std::max(apart, (a[i] - c[i]).magnitude());
    EXPECT_GT(apart, 10.f);
}

TEST_F(TrafficSpawnerTest, TheNightLightFlagLightsEveryCar) {
    Random::InitState(9);
    Ground();
    Traffic(Road(), 12);
    MainLoop::RunFor(2.0);
    ASSERT_EQ(spawner->spawnedVehicles.size(), 12u);
    for (auto& r : spawner->spawnedVehicles) EXPECT_FALSE(r->GetComponent<TrafficCar>()->lightsShown());
    for (bool on : {true, false, true}) {
        for (auto& r : spawner->spawnedVehicles) r->GetComponent<TrafficCar>()->nightLight = on;
        MainLoop::Step();
        for (auto& r : spawner->spawnedVehicles) {
            auto* car = r->GetComponent<TrafficCar>();
            if (r->activeInHierarchy()) {
                EXPECT_EQ(car->lightsShown(), on);
            }
        }
    }
    // Cars taken back and placed again keep their lights.
    Vector3 p = reference->transform()->position();
    reference->transform()->set_position({p.x, p.y, p.z + 1500.f});
    MainLoop::RunFor(3.0);
    ASSERT_EQ(spawner->ActiveVehiclesAround(), 12);
    for (TrafficCar* car : spawner->ActiveCars()) EXPECT_TRUE(car->lightsShown());
}

TEST_F(TrafficSpawnerTest, TheDoubleMakesCountedBareCarsInTheContainer) {
    GameObject* host = GameObject::Create("traffic");
    auto* d = host->AddComponent<traffic::TrafficSpawnerDouble>();
    d->maxActiveVehicles = 7;
    auto* m = host->AddComponent<traffic::TrafficSceneManager>();
    m->trafficSpawner = d;
    MainLoop::RunFor(1.0);
    EXPECT_EQ(d->createCalls, 1);
    EXPECT_EQ(d->startCalls, 1);
    ASSERT_EQ(d->spawnedVehicles.size(), 7u);
    GameObject* container = GameObject::Find(TrafficSpawner::ContainerName);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->transform()->childCount(), 7);
    for (auto& r : d->spawnedVehicles) {
        EXPECT_EQ(r->layer, TrafficSpawner::VehicleLayer);
        EXPECT_EQ(r->tag, TrafficSpawner::VehicleTag);
    }
}

}  // namespace
}  // namespace citybus::test
