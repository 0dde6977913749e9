// The coin event (coins over spots, shown near the bus, collected once) and the parking cup
// (one timed attempt, obstacle hits, the bay's distance and angle score).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/Random.h"
#include "engine/media/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/UI.h"
#include "game/menu/events/CoinEventManager.h"
#include "game/menu/events/EventCoin.h"
#include "game/menu/events/ObstacleCollider.h"
#include "game/menu/events/ParkCollider.h"
#include "game/menu/events/ParkingCupManager.h"
#include "packages/vehicle/VehicleDouble.h"
#include "tests/support/EngineTest.h"

namespace citybus::test {
namespace {

using namespace engine;
using namespace game;

// A kinematic box on the player-bus layer: triggers see it wherever the test puts it.
GameObject* Bus(Vector3 at) {
    GameObject* go = GameObject::Create("Bus");
    go->layer = 8;
    go->transform()->set_position(at);
    go->AddComponent<Rigidbody>()->isKinematic = true;
    go->AddComponent<BoxCollider>()->size = {2.5f, 3, 11};
    return go;
}

void Coin(GameObject& go) {
    go.name = "Coin";
    auto* s = go.AddComponent<SphereCollider>();
    s->radius = 1.f;
    s->isTrigger = true;
    go.AddComponent<AudioSource>();
    go.AddComponent<EventCoin>()->collectSFX = AudioClip::Create("coin", 0.5f);
}

class CoinEventTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Random::InitState(7);
    }
    // Spots 20 m apart along x, on the ground.
    CoinEventManager* Event(int coins, int spots, Vector3 busAt = {0, 1, 0}) {
        bus = Bus(busAt);
        GameObject* go = GameObject::Create("CoinEvent");
        auto* m = go->AddComponent<CoinEventManager>();
        m->coinPrefab = &Coin;
        m->totalCoins = coins;
        for (int i = 0; i < spots; ++i) {
            GameObject* spot = GameObject::Create("Spot" + std::to_string(i));
            spot->transform()->set_position({20.f * static_cast<float>(i), 1, 40});
            m->spawnPositions.push_back(spot->transform());
        }
        MainLoop::RunFor(0.1);
        return m;
    }
    static int Shown(CoinEventManager* m) {
        return static_cast<int>(std::count_if(m->coinPool.begin(), m->coinPool.end(),
                                              [](const Ref<GameObject>& c) { return c && c->activeSelf(); }));
    }
    GameObject* bus = nullptr;
};

TEST_F(CoinEventTest, EachCoinGetsADistinctSpotAndOnlyNearOnesShow) {
    auto* m = Event(25, 30);
    ASSERT_EQ(m->coinPool.size(), 25u);
    ASSERT_EQ(m->usedSpawnPositions.size(), 25u);
    EXPECT_EQ(m->spawnPositions.size(), 5u);
    std::set<Transform*> spots;
    for (size_t i = 0; i < m->usedSpawnPositions.size(); ++i) {
        Transform* spot = m->usedSpawnPositions[i].get();
        spots.insert(spot);
        auto* coin = m->coinPool[i]->GetComponent<EventCoin>();
        EXPECT_EQ(coin->coinIndexPos, static_cast<int>(i));
        EXPECT_EQ(Vector3::Distance(m->coinPool[i]->transform()->position(), spot->position()), 0.f);
    }
    EXPECT_EQ(spots.size(), 25u);
    // Spots up to x = 80 lie within 100 m of the bus (40 m ahead): five at most of 30.
    int near = 0;
    for (const auto& c : m->coinPool)
        if (Vector3::Distance(c->transform()->position(), bus->transform()->position()) <= 100.f) ++near;
    EXPECT_EQ(Shown(m), near);
    EXPECT_EQ(m->activeCoins.size(), static_cast<size_t>(near));
    // The bus moves far along; the coins near it show only at the next check.
    bus->transform()->set_position({400, 1, 0});
    MainLoop::RunFor(0.5);
    EXPECT_EQ(Shown(m), near);
    MainLoop::RunFor(3.0);
    int nearNow = 0;
    for (const auto& c : m->coinPool)
        if (Vector3::Distance(c->transform()->position(), bus->transform()->position()) <= 100.f) ++nearNow;
    EXPECT_EQ(Shown(m), nearNow);
    EXPECT_EQ(m->activeCoins.size(), static_cast<size_t>(nearNow));
}

TEST_F(CoinEventTest, FewerSpotsThanCoinsPlacesOneCoinPerSpot) {
    auto* m = Event(25, 4);
    EXPECT_EQ(m->coinPool.size(), 4u);
    EXPECT_EQ(m->usedSpawnPositions.size(), 4u);
    EXPECT_TRUE(m->spawnPositions.empty());
}

TEST_F(CoinEventTest, DrivingThroughACoinCollectsThatCoinOnce) {
    auto* m = Event(3, 3);
    ASSERT_EQ(m->coinPool.size(), 3u);
    // The coin on the middle spot, touched, left and touched again before it is gone.
    GameObject* target = nullptr;
    for (const auto& c : m->coinPool)
        if (c->transform()->position().x == 20.f) target = c.get();
    ASSERT_NE(target, nullptr);
    Ref<GameObject> gone = target;
    int index = target->GetComponent<EventCoin>()->coinIndexPos;
    bus->transform()->set_position({20, 1, 40});
    MainLoop::RunFor(0.2);
    EXPECT_EQ(m->coinCollected, 1.f);
    EXPECT_FALSE(gone);
    EXPECT_EQ(m->coinPool.size(), 2u);
    for (const auto& c : m->coinPool) EXPECT_NE(c->GetComponent<EventCoin>()->coinIndexPos, index);
    // A second report of the same coin counts nothing.
    m->IncreaseCoinCollected(index);
    EXPECT_EQ(m->coinCollected, 1.f);
    EXPECT_EQ(m->coinPool.size(), 2u);
}

TEST_F(CoinEventTest, TwoBodiesEnteringOneCoinInOneStepCountOnce) {
    auto* m = Event(1, 1, {0, 1, 0});
    ASSERT_EQ(m->coinPool.size(), 1u);
    GameObject* second = Bus({0, 1, -200});
    MainLoop::RunFor(0.1);
    bus->transform()->set_position({0, 1, 40});
    second->transform()->set_position({0.5f, 1, 40});
    MainLoop::RunFor(0.2);
    EXPECT_EQ(m->coinCollected, 1.f);
    EXPECT_TRUE(m->coinPool.empty());
}

TEST_F(CoinEventTest, ASecondManagerRemovesItselfAndNoBusStartsNothing) {
    GameObject* a = GameObject::Create("A");
    auto* first = a->AddComponent<CoinEventManager>();
    GameObject* b = GameObject::Create("B");
    Ref<GameObject> second = b;
    b->AddComponent<CoinEventManager>();
    MainLoop::RunFor(0.1);
    EXPECT_EQ(CoinEventManager::Instance.get(), first);
    EXPECT_FALSE(second);
    EXPECT_TRUE(first->coinPool.empty());  // no bus on layer 8: nothing set up
}

// ---------------------------------------------------------------- parking cup

class ParkingCupTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameObject* ui = GameObject::Create("Result");
        ui->AddComponent<RectTransform>();
        GameObject* go = GameObject::Create("ParkingCup");
        cup = go->AddComponent<ParkingCupManager>();
        cup->parkingCupUI = ui;
        auto label = [](const char* n) {
            GameObject* t = GameObject::Create(n);
            t->AddComponent<RectTransform>();
            return t->AddComponent<Text>();
        };
        cup->timerText = label("Timer");
        cup->distText = label("Dist");
        cup->angleText = label("Angle");
        cup->hitcountText = label("Hits");
        cup->timerElapsedText = label("Elapsed");
        GameObject* car = GameObject::Create("Car");
        car->layer = 8;
        car->AddComponent<Rigidbody>()->isKinematic = true;
        car->AddComponent<BoxCollider>()->size = {2.5f, 3, 11};
        bus = car->AddComponent<vehicle::VehicleDouble>();
        bus->KillEngine();
        MainLoop::RunFor(0.1);
    }
    ParkingCupManager* cup = nullptr;
    vehicle::VehicleDouble* bus = nullptr;
};

TEST_F(ParkingCupTest, ScoreTableByDistanceAndAngle) {
    cup->pftAngleMinThreshold = 2.f;
    cup->pftAngleMaxThreshold = 6.f;
    struct Case {
        float distance, angle, dist, ang;
    } cases[] = {
        {4.8f, 0.f, 100.f, 100.f},   // inside the perfect band, square
        {4.7f, 2.f, 100.f, 100.f},   // both band edges
        {4.9f, 4.f, 100.f, 100.f},   // at the thresholds' mean
        {2.4f, 10.f, 50.f, 94.f},    // half the median away
        {7.2f, 30.f, 50.f, 74.f},
        {12.f, 184.f, -50.f, -80.f},   // beyond twice the median: not clamped
        {0.f, 45.f, 0.f, 0.f},       // outside the bay
    };
    for (const Case& c : cases) {
        cup->distance = c.distance;
        cup->angle = c.angle;
        cup->CalculateScore();
        SCOPED_TRACE(::testing::Message() << c.distance << " m, " << c.angle << " deg");
        EXPECT_NEAR(cup->percentDist, c.dist, 1e-3f);
        EXPECT_NEAR(cup->percentAngle, c.ang, 1e-3f);
    }
}

TEST_F(ParkingCupTest, OneTimedAttemptFromEngineOnToEngineOff) {
    EXPECT_FALSE(cup->parkingCupUI->activeSelf());
    MainLoop::RunFor(1.0);
    EXPECT_EQ(cup->elapsedTime, 0.f);  // waiting: the engine is off
    bus->StartEngine();
    MainLoop::RunFor(65.5);
    EXPECT_TRUE(cup->isParkingGame);
    EXPECT_EQ(cup->timerText->text, "Time: 01:05");
    cup->hitCount = 3;
    bus->KillEngine();
    MainLoop::RunFor(0.1);
    EXPECT_FALSE(cup->isParkingGame);
    EXPECT_TRUE(cup->parkingCupUI->activeSelf());
    EXPECT_FALSE(bus->canControl);
    EXPECT_EQ(cup->distText->text, "Distance Percentage: 0");  // stopped outside the bay
    EXPECT_EQ(cup->angleText->text, "Angle Percentage: 0");
    EXPECT_EQ(cup->hitcountText->text, "3 hits");
    EXPECT_EQ(cup->timerElapsedText->text.substr(0, 9), "Time: 01:");
    float ended = cup->elapsedTime;
    // The engine started again runs no second timer.
    bus->StartEngine();
    MainLoop::RunFor(2.0);
    EXPECT_EQ(cup->elapsedTime, ended);
}

TEST_F(ParkingCupTest, FormatTimeShowsMinutesAndSeconds) {
    EXPECT_EQ(ParkingCupManager::FormatTime(0.f), "00:00");
    EXPECT_EQ(ParkingCupManager::FormatTime(59.9f), "00:59");
    EXPECT_EQ(ParkingCupManager::FormatTime(125.f), "02:05");
}

TEST_F(ParkingCupTest, TheBayMeasuresTheBusAndForgetsItWhenItLeaves) {
    GameObject* bay = GameObject::Create("Bay");
    bay->transform()->set_position({0, 1, 50});
    auto* box = bay->AddComponent<BoxCollider>();
    box->size = {6, 4, 14};
    box->isTrigger = true;
    auto* park = bay->AddComponent<ParkCollider>();
    GameObject* centre = GameObject::Create("Centre");
    centre->transform()->set_position({0, 1, 45.2f});
    park->center = centre->transform();
    Transform* car = bus->transform();
    car->set_position({0, 1, 50});
    car->set_rotation(Quaternion::Euler(0, 10, 0));
    MainLoop::RunFor(0.2);
    EXPECT_NEAR(cup->distance, 4.8f, 1e-3f);
    EXPECT_NEAR(cup->angle, 10.f, 1e-2f);
    EXPECT_EQ(park->busController.get(), car);
    car->set_rotation(Quaternion::identity());
    MainLoop::RunFor(0.2);
    EXPECT_EQ(cup->angle, 0.f);
    car->set_position({0, 1, 200});
    MainLoop::RunFor(0.2);
    EXPECT_EQ(cup->distance, 0.f);
}

TEST_F(ParkingCupTest, KnocksOnOneObstacleWithinTheCooldownCountOnce) {
    GameObject* cone = GameObject::Create("Cone");
    cone->AddComponent<BoxCollider>()->size = {1, 2, 1};
    auto* body = cone->AddComponent<Rigidbody>();  // a cone the bus can knock: the contact is reported
    body->useGravity = false;
    cone->AddComponent<ObstacleCollider>();
    cone->transform()->set_position({0, 1, 30});
    Transform* car = bus->transform();
    auto knock = [&] {
        cone->transform()->set_position({0, 1, 30});
        body->set_velocity(Vector3::zero());
        car->set_position({0, 1, 30});
        MainLoop::RunFor(0.2);
        car->set_position({0, 1, 100});
        MainLoop::RunFor(0.2);
    };
    knock();
    knock();  // 0.4 s later: the same hit
    EXPECT_EQ(cup->hitCount, 1);
    MainLoop::RunFor(1.0);
    knock();
    EXPECT_EQ(cup->hitCount, 2);
}

}  // namespace
}  // namespace citybus::test
