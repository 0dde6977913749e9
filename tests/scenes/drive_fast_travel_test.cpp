// The shortcut between the linked terminals: a career bus entering the volume arrives in the hub
// terminal's route scene with its fuel, ride time, over-speed time and mission flag.
#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "game/driving/FastTravelController.h"
#include "game/driving/FastTravelTrigger.h"
#include "game/driving/GameTimer.h"
#include "game/driving/GameUIController.h"
#include "game/driving/PassengerHandler.h"
#include "game/driving/SpeedChecker.h"
#include "packages/vehicle/Vehicle.h"
#include "game/headless/InputScript.h"
#include "scenes/InputCommands.h"
#include "tests/scenes/drive_fixture.h"
#include <sstream>

using namespace engine;
using namespace game;

namespace citybus::test {
namespace {

class FastTravelTest : public DriveTest {
protected:
    static int TerminalIndex(const std::string& id) {
        auto c = CatalogLoader::Terminals();
        for (size_t i = 0; i < c->terminals.size(); ++i)
            if (c->terminals[i].terminalId == id) return static_cast<int>(i);
        return -1;
    }
    static int RouteIndex(int terminal, const std::string& id) {
        const auto& routes = CatalogLoader::Terminals()->terminals.at(static_cast<size_t>(terminal)).availableRoutes;
        for (size_t i = 0; i < routes.size(); ++i)
            if (routes[i].routeId == id) return static_cast<int>(i);
        return -1;
    }
    vehicle::Vehicle* Drive(const std::string& from, const std::string& to, GameMode mode = GameMode::Career) {
        PlayerPrefs::SetString("bs", "bus1");
        int t = TerminalIndex(from);
        Select(t, RouteIndex(t, to));
        GlobalData::GAME_MODE_TYPE = mode;
        GlobalData::busSpawned = false;
        SceneManager::LoadScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
        EXPECT_TRUE(MainLoop::RunUntil([] { return vehicle::VehicleManager::activePlayerVehicle() != nullptr; }, 30));
        MainLoop::RunFor(3.0);
        return vehicle::VehicleManager::activePlayerVehicle();
    }
    // Puts the bus into the shortcut's volume.
    static void IntoTheShortcut(vehicle::Vehicle* bus) {
        GameObject* shortcut = GameObject::Find("FastTravel");
        ASSERT_NE(shortcut, nullptr);
        bus->transform()->SetPositionAndRotation(shortcut->transform()->position() - Vector3(0, 2.5f, 0),
                                                 shortcut->transform()->rotation());
        MainLoop::Step(3);
    }
};

TEST_F(FastTravelTest, ACareerTripAcrossTheShortcutArrivesWithWhatItCarried) {
    GlobalData::currentWeatherMode = WeatherMode::Rain;
    vehicle::Vehicle* bus = Drive("qel", "xup");
    ASSERT_NE(bus, nullptr);
    auto* gc = GameController::instance.get();
    bus->fuelTank = 23.5f;
    gc->gameTimer->timeSinceRideStarted = 321.f;
    gc->speedChecker->overSpeedDriveTime = 7;
    ASSERT_NE(gc->passengerHandler, nullptr);
    gc->passengerHandler->SetInMission();
    const std::string first = GlobalData::SELECTED_MOTHER_SCENE_NAME;
    IntoTheShortcut(bus);

    const auto& hub = CatalogLoader::Terminals()->terminals.at(6);
    ASSERT_EQ(hub.terminalId, "tal");
    const Route& arrival = hub.availableRoutes.at(2);
    EXPECT_TRUE(Debug::Contains("Fast traveling") || GlobalData::fastTravel);
    ASSERT_TRUE(MainLoop::RunUntil([&] { return SceneManager::GetActiveScene().name() == arrival.motherSceneName; }, 30));
    ASSERT_TRUE(MainLoop::RunUntil([] { return vehicle::VehicleManager::activePlayerVehicle() != nullptr && GlobalData::busSpawned; }, 30));
    MainLoop::RunFor(3.0);  // past the new bus's first frames and the panels' 2 s

    auto* now = vehicle::VehicleManager::activePlayerVehicle();
    auto* hubNow = GameController::instance.get();
    ASSERT_NE(hubNow, nullptr);
    EXPECT_EQ(GlobalData::SELECTED_TERMINAL, 6);
    EXPECT_EQ(GlobalData::SELECTED_ROUTE, 2);
    EXPECT_FALSE(GlobalData::fastTravel);
    EXPECT_FLOAT_EQ(now->fuelTank, 23.5f);
    EXPECT_GE(hubNow->gameTimer->timeSinceRideStarted, 321.f);
    EXPECT_LT(hubNow->gameTimer->timeSinceRideStarted, 321.5f) << "the clock waits for the start button";
    EXPECT_EQ(hubNow->speedChecker->overSpeedDriveTime, 7);
    EXPECT_TRUE(GlobalData::isInMission);
    EXPECT_FALSE(now->canControl);
    EXPECT_FALSE(now->engineRunning());
    EXPECT_EQ(GlobalData::currentWeatherMode, WeatherMode::Day) << "the trip arrives in daylight";
    EXPECT_FALSE(hubNow->gameUIController->sceneLoadingPanel->activeSelf());
    EXPECT_TRUE(Debug::Contains("bus spawned in career mode"));
    EXPECT_NE(first, arrival.motherSceneName);

    // The arrival scene's own shortcut leaves the bus alone.
    auto* trigger = GameObject::Find("FastTravel")->GetComponent<FastTravelTrigger>();
    EXPECT_FALSE(trigger->useTrigger);
    IntoTheShortcut(now);
    MainLoop::RunFor(1.0);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), arrival.motherSceneName);
    EXPECT_EQ(vehicle::VehicleManager::activePlayerVehicle(), now);
}

TEST_F(FastTravelTest, TheShortcutDoesNothingOffTheLinksOrOutsideCareer) {
    struct Case {
        const char* from;
        const char* to;
        GameMode mode;
    };
    for (Case c : {Case{"qel", "bry", GameMode::Career}, Case{"qel", "xup", GameMode::FreeRoaming}}) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        int t = TerminalIndex(c.from);
        if (RouteIndex(t, c.to) < 0) continue;
        vehicle::Vehicle* bus = Drive(c.from, c.to, c.mode);
        ASSERT_NE(bus, nullptr);
        std::string scene = SceneManager::GetActiveScene().name();
        IntoTheShortcut(bus);
        MainLoop::RunFor(2.0);
        EXPECT_FALSE(GlobalData::fastTravel);
        EXPECT_EQ(SceneManager::GetActiveScene().name(), scene);
        EXPECT_EQ(vehicle::VehicleManager::activePlayerVehicle(), bus);
    }
}


TEST_F(FastTravelTest, AScriptedTripTakesTheShortcutWithItsPassengers) {
    scenes::RegisterInputCommands();
    PlayerPrefs::SetString("bs", "bus1");
    int t = TerminalIndex("qel");
    const Route& from = Select(t, RouteIndex(t, "xup"));
    const Route& to = CatalogLoader::Terminals()->terminals.at(6).availableRoutes.at(2);
    std::ostringstream out;
    InputScript script(out);
    script.Load("until-scene " + from.motherSceneName + "\ndrive-until-scene " + to.motherSceneName +
                " 900\nuntil-tappable GameUI/StartButton 30\nwait 3\nprint\n");
    SceneManager::LoadScene(from.motherSceneName);
    ASSERT_TRUE(script.Run()) << out.str();

    auto* gc = GameController::instance.get();
    auto* bus = vehicle::VehicleManager::activePlayerVehicle();
    ASSERT_NE(bus, nullptr);
    // What the old bus had when it entered the shortcut is what the new one has.
    EXPECT_GT(GlobalData::BUSTOTALRUNTIME, 10.f);
    EXPECT_LT(GlobalData::tempFuelAmmount, bus->fuelTankCapacity) << "the trip used fuel";
    EXPECT_FLOAT_EQ(bus->fuelTank, GlobalData::tempFuelAmmount);
    EXPECT_NEAR(gc->gameTimer->timeSinceRideStarted, GlobalData::BUSTOTALRUNTIME, 0.5f);
    EXPECT_EQ(gc->speedChecker->overSpeedDriveTime, GlobalData::overSpeedTime);
    EXPECT_TRUE(GlobalData::isInMission) << "the passengers were on board";
    ASSERT_NE(gc->passengerHandler, nullptr);
    EXPECT_TRUE(gc->passengerHandler->InMission());
    EXPECT_NE(out.str().find(to.motherSceneName), std::string::npos) << out.str();
}

}  // namespace
}  // namespace citybus::test
