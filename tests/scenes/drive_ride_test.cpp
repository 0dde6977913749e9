// Spawn by mode, the start button, the over-speed count, stops and passengers, and a continued ride.
#include <gtest/gtest.h>

#include "engine/ai/NavMeshAgentDouble.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Json.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/driving/BusUiController.h"
#include "game/driving/GameTimer.h"
#include "game/driving/GameUIController.h"
#include "game/driving/PassengerHandler.h"
#include "game/driving/Passengers.h"
#include "game/driving/PlayerSpawner.h"
#include "game/driving/SettingsQIRO.h"
#include "game/driving/SpeedChecker.h"
#include "game/driving/TripDriver.h"
#include "packages/vehicle/Autopilot.h"
#include "packages/vehicle/Vehicle.h"
#include "tests/scenes/drive_fixture.h"

using namespace engine;
using namespace game;

namespace {

class DriveRide : public citybus::test::DriveTest {
protected:
    GameController* Start(int terminal, int route) {
        Select(terminal, route);
        SceneManager::LoadScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
        MainLoop::Step(10);
        return GameController::instance.get();
    }
};

struct SpawnCase {
    const char* name;
    GameMode mode;
    const char* preference;  // "" for none
    std::string missionBus;
    int missionIndex;
    const char* spawnedBus;  // "" for none
    const char* at;          // the marker it stands on
    bool ownsPremium = false;
};

TEST_F(DriveRide, SpawnByModeLockedWithTheEngineOff) {
    SpawnForwardCalls::missionRewardBus = [](int) { return std::string("bus3"); };
    SpawnForwardCalls::otherEventBus = [] { return std::string("bus4"); };
    const std::vector<SpawnCase> cases = {
        {"career without a preference", GameMode::Career, "", "", 0, "bus1", "PlayerSpawnPoint"},
        {"career", GameMode::Career, "bus2", "", 0, "bus2", "PlayerSpawnPoint"},
        {"free roaming", GameMode::FreeRoaming, "bus2", "", 0, "bus2", "PlayerSpawnPoint"},
        {"random-route event", GameMode::Other, "bus2", "", 0, "bus4", "PlayerSpawnPoint"},
        {"mission", GameMode::Mission, "bus2", "", 1, "bus3", "MissionStart1"},
        {"mission without a pose", GameMode::Mission, "bus2", "", 7, "bus3", "PlayerSpawnPoint"},
        // An edited or stale choice falls back to the first normal bus, written back.
        {"a bus the catalogue lacks", GameMode::Career, "busX", "", 0, "bus1", "PlayerSpawnPoint"},
        {"a premium bus not owned", GameMode::Career, "prem1P", "", 0, "bus1", "PlayerSpawnPoint"},
        {"a premium bus owned", GameMode::Career, "prem1P", "", 0, "prem1P", "PlayerSpawnPoint", true},
    };
    for (const SpawnCase& c : cases) {
        SCOPED_TRACE(c.name);
        MainLoop::Reset();
        Debug::Clear();
        vehicle::VehicleManager::Reset();
        citybus::test::ResetPlayerState();
        if (c.ownsPremium) game::Global::AddPremiumBus({"prem1P", "", "-Np"});
        scenes::RegisterScenes();
        SceneManager::RegisterScene("Menu", [](Scene) {});
        if (*c.preference) {
            PlayerPrefs::SetString("bs", c.preference);
        } else {
            PlayerPrefs::DeleteKey("bs");
        }
        Select(0, 0);
        GlobalData::GAME_MODE_TYPE = c.mode;
        GlobalData::missionIndex = c.missionIndex;
        SceneManager::LoadScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
        MainLoop::Step(3);
        auto* spawner = FindObjectOfType<PlayerSpawner>();
        ASSERT_NE(spawner, nullptr);
        EXPECT_TRUE(spawner->finished());
        if (!*c.preference || std::string(c.spawnedBus) == "bus1") {
            EXPECT_EQ(PlayerPrefs::GetString("bs"), "bus1") << "the first bus becomes the choice";
        }
        auto* v = vehicle::VehicleManager::activePlayerVehicle();
        if (!*c.spawnedBus) {
            EXPECT_EQ(v, nullptr);
            EXPECT_FALSE(GlobalData::busSpawned);
        } else {
            ASSERT_NE(v, nullptr);
            EXPECT_FALSE(v->engineRunning());
            EXPECT_FALSE(v->canControl);
            const Bus* bus = nullptr;
            for (const Bus& b : spawner->busList)
                if (b.busID == c.spawnedBus) bus = &b;
            ASSERT_NE(bus, nullptr);
            EXPECT_EQ(v->maximumSpeed, bus->topSpeed) << "the template of " << c.spawnedBus;
            EXPECT_EQ(GameController::instance->speedChecker->maximumSpeedLimit, PlayerSpawner::SpeedLimitFor(bus->topSpeed));
            GameObject* marker = GameObject::Find(c.at);
            ASSERT_NE(marker, nullptr);
            Vector3 d = v->transform()->position() - marker->transform()->position();
            EXPECT_LT(d.magnitude(), 1.f);
        }
        EXPECT_EQ(Debug::Contains("no start pose for mission"), c.mode == GameMode::Mission && c.missionIndex == 7);
        // The panels go 2 s after the spawn, with or without a bus.
        EXPECT_TRUE(GameController::instance->gameUIController->sceneLoadingPanel->activeSelf());
        MainLoop::RunFor(2.2);
        EXPECT_FALSE(GameController::instance->gameUIController->sceneLoadingPanel->activeSelf());
    }
    SpawnForwardCalls::missionRewardBus = [](int) { return std::string(); };
    SpawnForwardCalls::otherEventBus = [] { return std::string(); };
}

TEST_F(DriveRide, TheStartButtonNeedsTheRoadZoneAndReleasesTheBus) {
    PlayerPrefs::SetString("bs", "bus1");
    GameController* gc = Start(0, 0);
    auto* v = vehicle::VehicleManager::activePlayerVehicle();
    ASSERT_NE(v, nullptr);
    InGameMenuController* menu = gc->inGameMenuController;
    Ref<vehicle::Vehicle> reported = menu->targetedVehicle;
    menu->targetedVehicle = nullptr;
    gc->gameUIController->busStartBtn->Click();
    EXPECT_FALSE(v->engineRunning()) << "no zone has reported the bus";
    menu->targetedVehicle = reported;
    ASSERT_TRUE(reported) << "the zone around the spawn reports it";
    gc->gameUIController->busStartBtn->Click();
    EXPECT_TRUE(v->engineRunning());
    EXPECT_TRUE(v->canControl);
    EXPECT_TRUE(gc->gameTimer->isGameRuning) << "the button also starts the ride clock";
}

TEST_F(DriveRide, OverSpeedSecondsCountOnlyWhileTheGameRuns) {
    PlayerPrefs::SetString("bs", "bus1");
    GameController* gc = Start(0, 0);
    SpeedChecker* speed = gc->speedChecker;
    ASSERT_TRUE(speed->enabled());
    EXPECT_EQ(speed->maximumOverSpeedDriveTimeLimit, 2700.f * 25.f / 100.f);  // the route's 45 minutes
    // The bus stands (a hair above 0 km/h on its springs): under a limit of 1 it never counts.
    speed->maximumSpeedLimit = 1;
    MainLoop::RunFor(3.0);
    EXPECT_EQ(speed->overSpeedDriveTime, 0) << "under the limit is not over it";
    speed->maximumSpeedLimit = -1;
    MainLoop::RunFor(2.5);
    EXPECT_EQ(speed->overSpeedDriveTime, 3) << "one at once, one more each whole second";
    gc->settingsQIRO->PauseGameBtn();
    MainLoop::RunFor(5.0);
    EXPECT_EQ(speed->overSpeedDriveTime, 3) << "paused: time scale 0 stops the count";
    gc->settingsQIRO->ResumeGameBtn();
    MainLoop::RunFor(1.0);
    EXPECT_EQ(speed->overSpeedDriveTime, 4);
    speed->maximumOverSpeedDriveTimeLimit = 4.f;
    EXPECT_TRUE(speed->IsSafeDrive()) << "equal to the allowance is still safe";
    speed->maximumOverSpeedDriveTimeLimit = 3.f;
    EXPECT_FALSE(speed->IsSafeDrive());
}

TEST_F(DriveRide, AlightingWalksToTheDropPointsInTurnOrToTheStopItself) {
    PlayerPrefs::SetString("bs", "bus1");
    GameController* gc = Start(0, 0);
    // A stop of our own with two drop points and three riders.
    GameObject* root = GameObject::Create("TestStop");
    auto* stop = root->AddComponent<BusStop>();
    stop->busStopType = BusStopType::BreakPoint;
    for (float x : {10.f, 20.f}) {
        GameObject* p = GameObject::Create("drop", root->transform());
        p->transform()->set_position({x, 0, 0});
        stop->passengerDropWalkPoints.push_back(p->transform());
    }
    EXPECT_EQ(stop->DropPoint(0).x, 10.f);
    EXPECT_EQ(stop->DropPoint(1).x, 20.f);
    EXPECT_EQ(stop->DropPoint(2).x, 10.f);
    GameObject* bare = GameObject::Create("BareStop");
    bare->transform()->set_position({3, 0, 4});
    auto* none = bare->AddComponent<BusStop>();
    EXPECT_EQ(none->DropPoint(5).z, 4.f) << "no drop points: the stop's own place";

    std::vector<Ref<Passengers>> riders;
    for (int i = 0; i < 3; ++i) {
        GameObject* p = GameObject::Create("rider");
        riders.push_back(p->AddComponent<Passengers>());
        riders.back()->nav = p->AddComponent<NavMeshAgentDouble>();
        p->SetActive(false);
    }
    double t0 = Time::time;
    auto* handler = gc->passengerHandler.get();
    ASSERT_NE(handler, nullptr);
    bool ended = false;
    auto routine = [](BusStop* s, std::vector<Ref<Passengers>> r, PassengerHandler* h, bool* done) -> Routine {
        co_await s->ProcessDestinationPassengers(r, h->busDoorPos, h->insidePos);
        *done = true;
    };
    handler->StartCoroutine(routine(stop, riders, handler, &ended));
    MainLoop::RunUntil([&] { return ended; }, 20);
    EXPECT_NEAR(Time::time - t0, 6.0, 0.05) << "three riders take 2 s each";
    MainLoop::RunFor(20.0);
    EXPECT_NEAR(riders[0]->transform()->position().x, 10.f, 0.01f);
    EXPECT_NEAR(riders[1]->transform()->position().x, 20.f, 0.01f);
    EXPECT_NEAR(riders[2]->transform()->position().x, 10.f, 0.01f);
    EXPECT_FALSE(riders[0]->gameObject()->activeSelf()) << "gone 3 s after arriving";
}

TEST_F(DriveRide, QuittingAfterBoardingPutsThePassengersBackAtTheStop) {
    PlayerPrefs::SetString("bs", "bus5");
    GameController* gc = Start(6, 1);
    TripDriver* driver = TripDriver::Attach();
    driver->pressMenuAtEnd = false;
    ASSERT_TRUE(MainLoop::RunUntil([&] {
        auto* h = gc->passengerHandler.get();
        return h && h->InMission() && h->allPassengers.size() == 6 && !h->processingPassengers;
    }, 120));
    driver->autopilot->Halt();
    BusStop* source = gc->passengerHandler->currentBusStop;
    gc->settingsQIRO->QuitMissionBtn();
    EXPECT_FALSE(gc->passengerHandler->InMission());
    EXPECT_TRUE(gc->passengerHandler->allPassengers.empty());
    ASSERT_EQ(source->passengers.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(source->passengers[i]->gameObject()->activeSelf());
        Vector3 d = source->passengers[i]->transform()->position() - source->DropPoint(i);
        EXPECT_LT(d.magnitude(), 0.01f);
    }
    EXPECT_EQ(Global::statistics->totalMatchesPlayed, 1);
    EXPECT_EQ(Global::statistics->totalMatchesWin, 0);
}

TEST_F(DriveRide, ASavedRideContinuesWithItsPassengersClockAndOverSpeed) {
    PlayerPrefs::SetString("bs", "bus5");
    GameController* gc = Start(6, 1);
    TripDriver* driver = TripDriver::Attach();
    driver->pressMenuAtEnd = false;
    ASSERT_TRUE(MainLoop::RunUntil([&] { return driver->autopilot && driver->autopilot->progress() > 8100.f; }, 900));
    auto* v = vehicle::VehicleManager::activePlayerVehicle();
    gc->speedChecker->overSpeedDriveTime = 5;
    Vector3 savedAt = v->transform()->position();
    float clock = gc->gameTimer->GetTimeSinceRideStarted();
    gc->settingsQIRO->PauseGameBtn();
    gc->settingsQIRO->GameSaveBtn();
    std::string current = GlobalData::CURRENT_SUBSCENE, additional = GlobalData::ADITIONAL_SUBSCENE;
    EXPECT_FALSE(additional.empty());

    // Back in the menu the next run finds the save and continues it.
    gc->settingsQIRO->ResumeGameBtn();
    SceneManager::LoadScene("Menu");
    MainLoop::Step(2);
    GlobalData::busSpawned = false;
    ASSERT_TRUE(GameSaveLoad::self->LoadFromJson());
    EXPECT_EQ(GameSaveLoad::self->LoadedData->busPosY, savedAt.y + 1.f);
    GameSaveLoad::self->Btn_ContinueGame();
    ASSERT_TRUE(MainLoop::RunUntil([] { return GlobalData::busSpawned; }, 30));
    MainLoop::Step(5);
    gc = GameController::instance.get();
    auto* bus = vehicle::VehicleManager::activePlayerVehicle();
    ASSERT_NE(bus, nullptr);
    Vector3 d = bus->transform()->position() - (savedAt + Vector3(0, 1, 0));
    EXPECT_LT(d.magnitude(), 1.5f);
    EXPECT_TRUE(gc->passengerHandler->InMission());
    EXPECT_EQ(gc->passengerHandler->allPassengers.size(), 6u) << "back in the bus";
    EXPECT_EQ(gc->gameTimer->GetTimeSinceRideStarted(), clock);
    EXPECT_EQ(gc->speedChecker->overSpeedDriveTime, 5);
    EXPECT_FALSE(GlobalData::loadingInProgress);

    // Far from the spawn, a road zone has reported the bus: the start button releases it and
    // the trip drives on to its end.
    EXPECT_FALSE(bus->engineRunning());
    ASSERT_TRUE(gc->gameUIController->busStartBtn->Click());
    EXPECT_TRUE(bus->engineRunning());
    EXPECT_TRUE(bus->canControl);
    TripDriver* again = TripDriver::Attach();
    again->pressMenuAtEnd = false;
    ASSERT_TRUE(MainLoop::RunUntil([&] { return gc->gameUIController->tripPaid(); }, 1500)) << TripDriver::Progress();
    EXPECT_GT(again->autopilot->progress(), 8000.f) << "driven on from where it was saved";
    EXPECT_GE(gc->gameUIController->shownExperience(), 50) << "passengers on board: not the quarter of an empty bus";
}

// The saved ride names its bus; one the catalogue no longer has (the owned records may still
// name it) goes on in the first normal bus at the saved place instead of spawning nothing.
TEST_F(DriveRide, ASavedRideGoesOnOnlyInABusTheCatalogueHas) {
    struct SavedBusCase {
        const char* name;
        const char* savedBus;
        bool ownsPremium;
        const char* driven;
    };
    const std::vector<SavedBusCase> cases = {
        {"the bus it was saved with", "bus2", false, "bus2"},
        {"an owned bus the catalogue lacks", "busX", false, "bus1"},
        {"a premium bus owned", "prem1P", true, "prem1P"},
    };
    for (const SavedBusCase& c : cases) {
        SCOPED_TRACE(c.name);
        MainLoop::Reset();
        Debug::Clear();
        vehicle::VehicleManager::Reset();
        citybus::test::ResetPlayerState();
        if (c.ownsPremium) game::Global::AddPremiumBus({"prem1P", "", "-Np"});
        game::Global::AddBus({"bus2", "", "-Nb2"});
        game::Global::AddBus({"busX", "", "-NbX"});
        scenes::RegisterScenes();
        PlayerPrefs::SetString("bs", "bus2");
        GameController* gc = Start(0, 0);
        ASSERT_NE(gc, nullptr);
        ASSERT_NE(vehicle::VehicleManager::activePlayerVehicle(), nullptr);
        gc->settingsQIRO->PauseGameBtn();
        gc->settingsQIRO->GameSaveBtn();
        gc->settingsQIRO->ResumeGameBtn();
        std::string text;
        ASSERT_TRUE(ReadFile(GameSaveLoad::SavePath(), text));
        Json saved = Json::parse(text);
        saved["busID"] = c.savedBus;
        ASSERT_TRUE(WriteFileAtomic(GameSaveLoad::SavePath(), saved.dump()));

        SceneManager::LoadScene("Menu");
        MainLoop::Step(2);
        GlobalData::busSpawned = false;
        ASSERT_TRUE(GameSaveLoad::self->LoadFromJson());
        GameSaveLoad::self->Btn_ContinueGame();
        ASSERT_TRUE(MainLoop::RunUntil([] { return GlobalData::busSpawned; }, 30)) << "the ride spawned no bus";
        MainLoop::Step(5);
        auto* v = vehicle::VehicleManager::activePlayerVehicle();
        ASSERT_NE(v, nullptr);
        auto* spawner = FindObjectOfType<PlayerSpawner>();
        ASSERT_NE(spawner, nullptr);
        const Bus* bus = nullptr;
        for (const Bus& b : spawner->busList)
            if (b.busID == c.driven) bus = &b;
        ASSERT_NE(bus, nullptr);
        EXPECT_EQ(v->maximumSpeed, bus->topSpeed) << "not the template of " << c.driven;
        Vector3 d = v->transform()->position() - Vector3(saved["busPosX"].get<float>(), saved["busPosY"].get<float>(), saved["busPosZ"].get<float>());
        EXPECT_LT(d.magnitude(), 1.5f) << "not at the saved place";
        EXPECT_EQ(Debug::Contains("the saved ride's bus"), std::string(c.driven) != c.savedBus);
        EXPECT_EQ(PlayerPrefs::GetString("bs"), "bus2") << "the player's own choice is kept";
    }
}

}  // namespace

namespace {

class DriveStops : public citybus::test::DriveTest {
protected:
    GameController* AtTheSourceStop() {
        PlayerPrefs::SetString("bs", "bus1");
        Select(0, 0);
        SceneManager::LoadScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
        MainLoop::Step(10);
        auto* gc = GameController::instance.get();
        auto* v = vehicle::VehicleManager::activePlayerVehicle();
        GameObject* volume = GameObject::Find("StopVolume");
        if (!gc || !v || !volume) return nullptr;
        Vector3 at = volume->transform()->position();
        v->transform()->SetPositionAndRotation({at.x - 2.5f, 1.f, at.z}, volume->transform()->rotation());
        MainLoop::RunFor(1.0);
        return gc;
    }
};

TEST_F(DriveStops, TheDoorOpenedAgainWithNobodyToBoardHandsTheBusBack) {
    GameController* gc = AtTheSourceStop();
    ASSERT_NE(gc, nullptr);
    PassengerHandler* h = gc->passengerHandler;
    Toggle* door = gc->busUiController->doorToggle;
    auto* v = vehicle::VehicleManager::activePlayerVehicle();
    ASSERT_TRUE(h->canUseDoorBtn) << "the bus stands in the stop";
    ASSERT_TRUE(door->Click());
    EXPECT_FALSE(v->canControl) << "locked while they board";
    ASSERT_TRUE(MainLoop::RunUntil([&] { return h->canUseDoorBtn && !h->processingPassengers; }, 60));
    EXPECT_EQ(h->allPassengers.size(), 6u);
    ASSERT_TRUE(door->Click());
    EXPECT_TRUE(v->canControl);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(door->Click()) << "the door opens again";
        EXPECT_TRUE(door->isOn());
        EXPECT_TRUE(h->canUseDoorBtn) << "nobody to wait for: the door is handed back at once";
        EXPECT_FALSE(h->processingPassengers);
        ASSERT_TRUE(door->Click()) << "and closes";
        EXPECT_FALSE(door->isOn());
        EXPECT_TRUE(v->canControl);
        EXPECT_TRUE(gc->gameUIController->busStartBtn->interactable);
    }
    ASSERT_TRUE(gc->gameUIController->busStartBtn->Click());
    EXPECT_TRUE(v->engineRunning());
    EXPECT_TRUE(h->InMission());
    EXPECT_EQ(h->allPassengers.size(), 6u) << "everyone still aboard";
}

TEST_F(DriveStops, PausingTwiceIsOnePauseThatOneResumeEnds) {
    GameController* gc = AtTheSourceStop();
    ASSERT_NE(gc, nullptr);
    auto* v = vehicle::VehicleManager::activePlayerVehicle();
    ASSERT_TRUE(gc->gameUIController->busStartBtn->Click());
    ASSERT_TRUE(v->engineRunning());
    gc->settingsQIRO->PauseGameBtn();
    gc->settingsQIRO->PauseGameBtn();
    EXPECT_EQ(Time::timeScale, 0.f);
    EXPECT_FALSE(v->engineRunning());
    gc->settingsQIRO->ResumeGameBtn();
    EXPECT_EQ(Time::timeScale, 1.f);
    EXPECT_TRUE(v->engineRunning()) << "the engine that ran before the pause runs again";
    float clock = gc->gameTimer->GetTimeSinceRideStarted();
    MainLoop::RunFor(1.0);
    EXPECT_GT(gc->gameTimer->GetTimeSinceRideStarted(), clock + 0.9f) << "the ride clock runs on";
}

}  // namespace
