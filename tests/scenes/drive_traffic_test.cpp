// The living road in a route scene: the traffic the menu's density asks for around the bus, a
// level crossing closing for the bus while a train passes and its lanes close, and the bus's
// proximity voice switch on the driving screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/driving/CrossingController.h"
#include "game/driving/CrossingLaneGate.h"
#include "game/driving/GameUIController.h"
#include "game/driving/HelperIdentity.h"
#include "game/driving/RouteWorld.h"
#include "game/driving/TrafficControlCenter.h"
#include "game/driving/TripDriver.h"
#include "game/driving/WeatherController.h"
#include "packages/traffic/LaneGraph.h"
#include "packages/traffic/TrafficCar.h"
#include "packages/traffic/TrafficSpawner.h"
#include "packages/vehicle/Autopilot.h"
#include "packages/vehicle/Vehicle.h"
#include "tests/scenes/drive_fixture.h"

using namespace engine;
using namespace game;

namespace {

class DriveTraffic : public citybus::test::DriveTest {
protected:
    void SetUp() override {
        DriveTest::SetUp();
        scenes::routeTrafficRuns = true;
    }
    void TearDown() override {
        GlobalData::TRAFFIC_FREQUENCY = 0;
        DriveTest::TearDown();
    }
    vehicle::Vehicle* Begin(int frequency) {
        GlobalData::TRAFFIC_FREQUENCY = frequency;
        PlayerPrefs::SetString("bs", "bus1");
        Select(0, 0);
        SceneManager::LoadScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
        EXPECT_TRUE(MainLoop::RunUntil([] { return vehicle::VehicleManager::activePlayerVehicle() != nullptr; }, 30));
        return vehicle::VehicleManager::activePlayerVehicle();
    }
    static TrafficControlCenter* Centre() {
        auto* gc = GameController::instance.get();
        return gc ? gc->trafficControlCenter.get() : nullptr;
    }
    // Cars switched on within `radius` of the bus, from the cars' own positions.
    static int CarsAround(Vector3 at, float radius) {
        int n = 0;
        for (auto& r : Centre()->trafficSpawner->spawnedVehicles) {
            GameObject* car = r.get();
            if (!car || !car->activeInHierarchy()) continue;
            Vector3 p = car->transform()->position();
            if (std::hypot(p.x - at.x, p.z - at.z) <= radius) ++n;
        }
        return n;
    }
};

TEST_F(DriveTraffic, TheMenusDensityIsTheNumberOfCarsAroundTheBus) {
    struct Case {
        int menu;
        int cars;
    };
    for (Case c : {Case{0, 40}, Case{15, 15}}) {
        SCOPED_TRACE(c.menu);
        TearDown();
        SetUp();
        vehicle::Vehicle* bus = Begin(c.menu);
        ASSERT_NE(bus, nullptr);
        TrafficControlCenter* centre = Centre();
        ASSERT_NE(centre, nullptr);
        EXPECT_EQ(centre->busController.get(), bus->gameObject());
        EXPECT_EQ(centre->trafficSpawner->referenceObject.get(), bus->gameObject());
        MainLoop::RunFor(2.0);
        EXPECT_EQ(centre->trafficSpawner->maxActiveVehicles, c.cars);
        // A car that reaches the road's end is placed again on the next step: the count is kept
        // within a step or two, and never passed.
        float radius = centre->trafficSpawner->despawnDistance;
        int most = 0;
        for (int f = 0; f < 60; ++f) {
            int n = CarsAround(bus->transform()->position(), radius);
            EXPECT_LE(n, c.cars);
            most = std::max(most, n);
            MainLoop::Step(1);
        }
        EXPECT_EQ(most, c.cars);
        for (auto& r : centre->trafficSpawner->spawnedVehicles)
            if (r && r->activeInHierarchy()) {
                EXPECT_EQ(r->layer, 9);
                EXPECT_EQ(r->transform()->parent()->gameObject()->name, traffic::TrafficSpawner::ContainerName);
            }
    }
}

TEST_F(DriveTraffic, TheVolumesThatWaitForTheBusAreSetOffByTheBusAloneNotByTheCars) {
    vehicle::Vehicle* bus = Begin(40);
    ASSERT_NE(bus, nullptr);
    MainLoop::RunFor(1.0);
    auto world = RouteWorld::ForMotherScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
    std::vector<std::string> busOnly = {"StartZone", "TerminalZone", "LevelCrossing"};
    for (size_t i = 0; i < world->subScenes.size(); ++i) {
        busOnly.push_back("RoadZone" + std::to_string(i));
        busOnly.push_back(world->subScenes[i].name);  // its streaming volume
    }
    const int car = traffic::TrafficSpawner::VehicleLayer;
    int seen = 0;
    for (Collider* c : FindObjectsOfType<Collider>()) {
        if (!c->isTrigger) continue;
        GameObject* go = c->gameObject();
        if (std::find(busOnly.begin(), busOnly.end(), go->name) == busOnly.end()) continue;
        SCOPED_TRACE(go->name);
        ++seen;
        // Every car inside such a volume would be tested against it and told on every step.
        EXPECT_TRUE(Physics::GetIgnoreLayerCollision(car, go->layer));
        EXPECT_FALSE(Physics::GetIgnoreLayerCollision(bus->gameObject()->layer, go->layer));
    }
    EXPECT_GE(seen, static_cast<int>(2 * world->subScenes.size()) + 2);
    // The bus's proximity sensors are there for the cars.
    for (const char* sensor : {"SensorLeft", "SensorFront", "SensorRight"}) {
        GameObject* go = GameObject::Find(sensor);
        ASSERT_NE(go, nullptr) << sensor;
        EXPECT_FALSE(Physics::GetIgnoreLayerCollision(car, go->layer)) << sensor;
    }
}

TEST_F(DriveTraffic, InARaceTheTrafficStaysOff) {
    GlobalData::GAME_MODE_TYPE = GameMode::Multiplayer;
    PlayerPrefs::SetString("bs", "bus1");
    Select(0, 0);
    GlobalData::GAME_MODE_TYPE = GameMode::Multiplayer;
    SceneManager::LoadScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
    MainLoop::RunFor(3.0);
    TrafficControlCenter* centre = Centre();
    ASSERT_NE(centre, nullptr);
    EXPECT_FALSE(centre->gameObject()->activeInHierarchy());
    EXPECT_TRUE(centre->trafficSpawner->spawnedVehicles.empty());
    GlobalData::GAME_MODE_TYPE = GameMode::Career;
}

TEST_F(DriveTraffic, ACrossingClosesForTheBusATrainPassesAndTheLanesCloseForTheTraffic) {
    vehicle::Vehicle* bus = Begin(10);
    ASSERT_NE(bus, nullptr);
    auto world = RouteWorld::ForMotherScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
    ASSERT_FALSE(world->crossings.empty());
    const RouteCrossing& at = world->crossings.front();
    ASSERT_EQ(at.subScene, GlobalData::DEFAULT_SUBSCENE) << "the first crossing is in the first sub-scene";
    MainLoop::RunFor(1.0);
    CrossingController* crossing = nullptr;
    for (auto* c : FindObjectsOfType<CrossingController>())
        if ((c->transform()->position() - at.center).magnitude() < 1.f) crossing = c;
    ASSERT_NE(crossing, nullptr);
    auto* gate = crossing->GetComponent<CrossingLaneGate>();
    ASSERT_NE(gate, nullptr);
    ASSERT_EQ(gate->stretches.size(), 2u) << "both lanes cross the rails";
    Vector3 trainStart = crossing->moveTrans->position();

    // The bus comes to stand on the outbound lane before the rails.
    Quaternion heading = Quaternion::Euler(Vector3(0, at.yaw, 0));
    Vector3 before = at.center + heading * Vector3(world->lanes.front().offset, 1.f, -14.f);
    bus->transform()->SetPositionAndRotation(before, heading);
    MainLoop::RunFor(0.5);
    EXPECT_TRUE(crossing->isObjectMoving == false);
    MainLoop::RunFor(4.0);
    EXPECT_TRUE(gate->Closed());
    for (int s : gate->stretches) EXPECT_TRUE(gate->laneGraph->IsStretchClosed(s));
    EXPECT_TRUE(crossing->trainRunning());
    MainLoop::RunFor(1.5);
    Vector3 mid = crossing->moveTrans->position();
    EXPECT_GT((mid - trainStart).magnitude(), 20.f) << "the train is on its way across";
    MainLoop::RunFor(1.6);
    EXPECT_LT((crossing->moveTrans->position() - at.railTo).magnitude(), 1.f);
    MainLoop::RunFor(4.5);
    EXPECT_FALSE(gate->Closed()) << "the gates are up again";
    for (int s : gate->stretches) EXPECT_FALSE(gate->laneGraph->IsStretchClosed(s));
}

// Ahead of the bus the next part of the route is not streamed in yet: cars put there have no
// road under them. None may end up standing in the bus's way once the road arrives.
TEST_F(DriveTraffic, TheBusDrivesOnIntoTheNextPartOfTheRouteThroughTheTraffic) {
    GlobalData::TRAFFIC_FREQUENCY = 0;  // the menu's default density
    PlayerPrefs::SetString("bs", "bus1");
    Select(1, 1);
    SceneManager::LoadScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
    MainLoop::Step(10);
    auto world = RouteWorld::ForMotherScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
    ASSERT_GE(world->subScenes.size(), 2u);
    float boundary = world->subScenes[0].toMeters;
    TripDriver* driver = TripDriver::Attach();
    ASSERT_NE(driver, nullptr);
    driver->pressMenuAtEnd = false;
    bool across = MainLoop::RunUntil(
        [&] { return driver->autopilot && driver->autopilot->progress() > boundary + 300.f; }, 1200);
    EXPECT_TRUE(across) << TripDriver::Progress();
    if (!across)
        if (auto* bus = vehicle::VehicleManager::activePlayerVehicle()) {
            Vector3 at = bus->transform()->position();
            for (traffic::TrafficCar* car : Centre()->trafficSpawner->ActiveCars()) {
                Vector3 p = car->transform()->position();
                if (std::hypot(p.x - at.x, p.z - at.z) < 60.f)
                    ADD_FAILURE() << "a car near the standing bus: lane " << car->lane() << " at " << car->meters()
                                  << " m, height " << p.y - at.y << " m above the bus, "
                                  << car->airborneSeconds() << " s off the ground";
            }
        }
    // Every car still about stands on the road: none is left falling or wedged.
    for (traffic::TrafficCar* car : Centre()->trafficSpawner->ActiveCars())
        EXPECT_LT(car->airborneSeconds(), 2.f) << "a car off the road at " << car->meters() << " m on lane " << car->lane();
}

TEST_F(DriveTraffic, TheWeathersNightLightsReachTheCarsAroundTheBus) {
    ASSERT_NE(Begin(15), nullptr);
    MainLoop::RunFor(2.0);
    auto* weather = GameController::instance->weatherController.get();
    ASSERT_NE(weather, nullptr);
    auto lit = [](bool on) {
        int cars = 0;
        for (auto& r : Centre()->trafficSpawner->spawnedVehicles) {
            auto* car = r ? r->GetComponent<traffic::TrafficCar>() : nullptr;
            if (!car) continue;
            ++cars;
            EXPECT_EQ(car->nightLight, on);
        }
        return cars;
    };
    weather->ShopLightOn(true);  // dusk
    EXPECT_GT(lit(true), 0);
    weather->ShopLightOn(false);  // dawn
    lit(false);
}

TEST_F(DriveTraffic, TheVoiceButtonSwitchesTheBussSensors) {
    PlayerPrefs::DeleteKey("helperVolume");
    vehicle::Vehicle* bus = Begin(5);
    ASSERT_NE(bus, nullptr);
    MainLoop::RunFor(0.5);
    auto* identity = bus->GetComponent<HelperIdentity>();
    ASSERT_NE(identity, nullptr);
    EXPECT_EQ(identity->childObjects.size(), 3u);
    EXPECT_TRUE(identity->isMute);
    auto* ui = GameController::instance->gameUIController.get();
    EXPECT_FALSE(ui->helperVoiceOnImage->activeSelf());
    ui->helperVoiceToggleBtn->onClick.Invoke();
    EXPECT_FALSE(identity->isMute);
    EXPECT_FLOAT_EQ(identity->sensorAudioSource->volume, 1.f);
    EXPECT_EQ(PlayerPrefs::GetInt("helperVolume"), 1);
}

}  // namespace
