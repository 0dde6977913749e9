// A whole career trip against a real citybus-cloud, driven by the autopilot as a player would.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "game/GameSettings.h"
#include "game/driving/GameUIController.h"
#include "game/driving/PassengerHandler.h"
#include "game/driving/Passengers.h"
#include "game/driving/PlayerXPHandler.h"
#include "game/driving/SceneLoader.h"
#include "game/driving/SpeedChecker.h"
#include "game/driving/TripDriver.h"
#include "game/headless/InputScript.h"
#include "scenes/InputCommands.h"
#include "game/player/BackendController.h"
#include "packages/vehicle/Vehicle.h"
#include "tests/scenes/drive_fixture.h"
#include "tests/support/CloudProcess.h"
#include "tests/support/CloudSession.h"

using namespace engine;
using namespace game;

namespace {

class CareerTrip : public citybus::test::DriveTest {
protected:
    static void SetUpTestSuite() { cloud_ = std::make_unique<citybus::test::CloudProcess>(); }
    static void TearDownTestSuite() {
        cloud_->Kill();
        cloud_.reset();
    }
    void TearDown() override {
        SceneManager::sceneLoaded.clear();
        SceneManager::sceneUnloaded.clear();
        DriveTest::TearDown();
        GameSettings::Reload();
    }
    static inline std::unique_ptr<citybus::test::CloudProcess> cloud_;
};

TEST_F(CareerTrip, SignedInPlayerDrivesARouteAndTheCloudHoldsTheStatistics) {
    GameSettings::Reload();
    citybus::test::CloudSession session(*cloud_);
    auto player = session.SignUp();
    session.UseGame(player);
    SceneManager::LoadScene("Login");
    MainLoop::Step(2);
    ASSERT_TRUE(BackendController::instance);

    Global::coins = 1000;
    ASSERT_EQ(session.AdminPut("users/" + player.uid + "/coins", "1000").status, 200);
    Global::statistics = Statistics{};
    Global::statistics->level = 1;
    Global::statistics->totalXP = 150;
    PlayerPrefs::SetString("bs", "bus5");
    const Route& route = Select(6, 1);  // Talvecross Junction -> Vomerbridge, 16 km

    std::map<std::string, int> loads, unloads;
    std::map<int, std::string> names;  // an unloaded scene no longer answers its name
    SceneManager::sceneLoaded.push_back([&](Scene s, LoadSceneMode) {
        loads[s.name()] += 1;
        names[s.handle()] = s.name();
    });
    SceneManager::sceneUnloaded.push_back([&](Scene s) { unloads[names[s.handle()]] += 1; });

    // The menu hands over through its own loader.
    GameObject* menu = GameObject::Create("MenuLoader");
    auto* menuLoader = menu->AddComponent<SceneLoader>();
    menuLoader->LoadTargetedScene(route.motherSceneName, nullptr, nullptr, nullptr);

    float bar = 0.f;
    std::string barText;
    bool spawnedLocked = false, spawnSeen = false, startedByButton = false;
    size_t boarded = 0;
    std::vector<double> alightTimes;
    std::map<const Passengers*, bool> shown;
    bool statisticsBeforeMenu = false;
    bool paidSeen = false, inTime = false, safe = false;
    int shownXp = 0, shownTotal = 0;

    TripDriver* driver = nullptr;
    auto watch = [&] {
        auto* gc = GameController::instance.get();
        if (!gc) return;
        if (!driver) driver = TripDriver::Attach();
        if (auto* ui = gc->gameUIController.get(); ui && ui->loadingBar) {
            if (ui->loadingBar->value() > bar) {
                bar = ui->loadingBar->value();
                barText = ui->loadingTxt->text;
            }
        }
        if (auto* ui = gc->gameUIController.get(); ui && ui->tripPaid() && !paidSeen) {
            paidSeen = true;
            inTime = ui->inTimeJourneyToggle->isOn();
            safe = ui->driveSafelyToggle->isOn();
            shownXp = ui->shownExperience();
            shownTotal = ui->shownTotal();
        }
        auto* v = vehicle::VehicleManager::activePlayerVehicle();
        if (v && !spawnSeen) {
            spawnSeen = true;
            spawnedLocked = !v->engineRunning() && !v->canControl;
        }
        if (v && driver->stage() == TripDriver::Stage::Driving && !startedByButton)
            startedByButton = v->engineRunning() && v->canControl;
        if (auto* h = gc->passengerHandler.get()) {
            boarded = std::max(boarded, h->allPassengers.size());
            if (h->currentBusStop && h->currentBusStop->busStopType == BusStopType::Destination)
                for (auto& p : h->allPassengers)
                    if (p && p->gameObject()->activeSelf() && !shown[p.get()]) {
                        shown[p.get()] = true;
                        alightTimes.push_back(Time::time);
                    }
        }
    };
    SceneManager::sceneLoaded.push_back([&](Scene s, LoadSceneMode) {
        if (s.name() != "Menu") return;
        statisticsBeforeMenu = true;  // loaded only from the statistics write's success
    });

    bool done = MainLoop::RunUntil(
        [&] {
            watch();
            return SceneManager::GetActiveScene().name() == "Menu";
        },
        3000);
    ASSERT_TRUE(done) << TripDriver::Progress();

    EXPECT_FLOAT_EQ(bar, 1.f);
    EXPECT_EQ(barText, "Loading.....100%");
    EXPECT_TRUE(spawnedLocked) << "engine off and controls locked at the spawn";
    EXPECT_TRUE(startedByButton);
    EXPECT_EQ(boarded, 6u) << "every waiting passenger boards";
    for (const auto& name : route.subScenesNames) {
        EXPECT_EQ(loads[name], 1) << name << " loaded once";
        EXPECT_EQ(unloads[name], 1) << name << " unloaded with the ride";
    }
    ASSERT_EQ(alightTimes.size(), 6u);
    for (size_t i = 1; i < alightTimes.size(); ++i) EXPECT_NEAR(alightTimes[i] - alightTimes[i - 1], 2.0, 0.02);

    // Paid by the tables for what the ride earned.
    ASSERT_TRUE(paidSeen);
    EXPECT_TRUE(statisticsBeforeMenu);
    EXPECT_TRUE(safe) << "the autopilot keeps under the bus's limit";
    int xp = PlayerXPHandler::ExperienceFor(route.xp, inTime, safe);
    auto [tripCoins, bonus] = PlayerXPHandler::MoneyFor(route.rewardCoinPerTrip, route.xp, xp, true, false);
    EXPECT_EQ(shownXp, xp);
    EXPECT_EQ(shownTotal, tripCoins + bonus);
    int totalXp = 150 + xp, level = 1;
    if (totalXp >= 200) {
        level = 2;
        totalXp -= 200;
    }
    int traveled = route.distance;
    auto stats = nlohmann::json::parse(session.AdminGet("users/" + player.uid + "/statistics").body);
    EXPECT_EQ(stats.at("travelledDistance").get<float>(), static_cast<float>(traveled));
    EXPECT_EQ(stats.at("totalMatchesPlayed").get<int>(), 1);
    EXPECT_EQ(stats.at("totalMatchesWin").get<int>(), 1);
    EXPECT_EQ(stats.at("matchWinRate").get<float>(), 100.f);
    EXPECT_EQ(PlayerPrefs::GetFloat("bus5_run"), static_cast<float>(traveled));
    EXPECT_EQ(stats.at("level").get<int>(), level);
    EXPECT_EQ(stats.at("totalXP").get<int>(), totalXp);
    // The coins were sent when the popup opened; only the statistics are awaited before the menu.
    float expectedCoins = 1000.f + static_cast<float>(tripCoins + bonus);
    float storedCoins = 0;
    citybus::test::PumpUntil([&] {
        auto reply = session.AdminGet("users/" + player.uid + "/coins");
        storedCoins = reply.status == 200 && reply.body != "null" ? nlohmann::json::parse(reply.body).get<float>() : 0.f;
        return storedCoins == expectedCoins;
    });
    EXPECT_EQ(storedCoins, expectedCoins);
}

}  // namespace

namespace {

class DriveCommand : public citybus::test::DriveTest {};

TEST_F(DriveCommand, DrivesTheTripOnScreenAndPrintsWhatThePlayerSees) {
    scenes::RegisterInputCommands();
    PlayerPrefs::SetString("bs", "bus5");
    const Route& route = Select(6, 1);
    std::ostringstream out;
    InputScript script(out);
    script.Load("until-scene " + route.motherSceneName + "\ndrive 3000\nuntil-scene Menu\n");
    SceneManager::LoadScene(route.motherSceneName);
    bool ran = script.Run();
    ASSERT_TRUE(ran) << out.str();
    EXPECT_NE(out.str().find("Trip complete: Talvecross Junction -> Vomerbridge"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("drove safely: yes"), std::string::npos) << out.str();

    std::ostringstream late;
    InputScript tooShort(late);
    tooShort.Load("drive 5\n");
    SceneManager::LoadScene(route.motherSceneName);
    MainLoop::Step(2);
    EXPECT_FALSE(tooShort.Run());
    EXPECT_NE(late.str().find("the trip did not end in 5 s"), std::string::npos) << late.str();
}

}  // namespace
