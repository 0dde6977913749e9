// The trip's scoring tables and the trip-end statistics, on their own.
#include <gtest/gtest.h>

#include "game/driving/GameUIController.h"
#include "game/driving/PlayerXPHandler.h"
#include "game/driving/PlayerSpawner.h"
#include "game/driving/SettingsQIRO.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "tests/game/player_support.h"

using namespace game;

namespace {

struct XpCase {
    int routeXp;
    bool inTime, safe;
    int xp;
};

TEST(TripExperience, HalfForArrivingInTimeHalfForDrivingSafely) {
    for (const XpCase& c : {XpCase{100, true, true, 100}, XpCase{100, false, true, 50}, XpCase{100, true, false, 50},
                            XpCase{100, false, false, 0}, XpCase{101, true, true, 101}, XpCase{101, true, false, 50},
                            XpCase{140, false, true, 70}})
        EXPECT_EQ(PlayerXPHandler::ExperienceFor(c.routeXp, c.inTime, c.safe), c.xp)
            << c.routeXp << " in time " << c.inTime << " safe " << c.safe;
    EXPECT_EQ(PlayerXPHandler::QuarterRoundedUp(100), 25);
    EXPECT_EQ(PlayerXPHandler::QuarterRoundedUp(50), 13);
    EXPECT_EQ(PlayerXPHandler::QuarterRoundedUp(0), 0);
}

struct MoneyCase {
    int reward, routeXp, earnedXp;
    bool withPassenger, seasonPass;
    int coins, bonus;
};

TEST(TripMoney, CoinsAndBonusWithAndWithoutTheSeasonPass) {
    for (const MoneyCase& c : {
             MoneyCase{20000, 100, 100, true, false, 20000, 5000},   // full trip
             MoneyCase{20000, 100, 100, true, true, 20000, 10000},   // with the pass: 50 %
             MoneyCase{20000, 100, 50, true, false, 20000, 2500},    // late but safe
             MoneyCase{20000, 100, 25, false, false, 5000, 312},     // no passengers
             MoneyCase{20000, 100, 25, false, true, 5000, 625},
             MoneyCase{20000, 100, 0, true, false, 20000, 0},
             MoneyCase{26000, 140, 140, true, false, 26000, 12740},  // 6500 x 196 / 100
             MoneyCase{20001, 100, 100, false, false, 5001, 1250},   // a quarter rounded up
         }) {
        auto [coins, bonus] = PlayerXPHandler::MoneyFor(c.reward, c.routeXp, c.earnedXp, c.withPassenger, c.seasonPass);
        EXPECT_EQ(coins, c.coins) << c.reward << "/" << c.earnedXp;
        EXPECT_EQ(bonus, c.bonus) << c.reward << "/" << c.earnedXp << " pass " << c.seasonPass;
    }
}

TEST(SpeedLimit, EightyPercentOfTheTopSpeedTruncated) {
    EXPECT_EQ(PlayerSpawner::SpeedLimitFor(105.f), 84);
    EXPECT_EQ(PlayerSpawner::SpeedLimitFor(99.9f), 79);
    EXPECT_EQ(PlayerSpawner::SpeedLimitFor(70.f), 56);
}

class TripEnd : public citybus::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        citybus::test::ResetPlayerState();
        engine::SceneManager::RegisterScene("Menu", [](engine::Scene) {});
    }
    void TearDown() override {
        EngineTest::TearDown();
        citybus::test::ResetPlayerState();
    }
};

struct LevelCase {
    int level, totalXp, earned;
    bool seasonPass;
    int newLevel, newXp;
};

TEST_F(TripEnd, PopupAddsTheExperienceAndTheUpdateLevelsUpOnceWithTheRemainder) {
    for (const LevelCase& c : {LevelCase{2, 390, 100, false, 3, 90}, LevelCase{2, 300, 50, false, 2, 350},
                               LevelCase{1, 150, 25, true, 2, 0},  // 25 doubled to 50 reaches 200 exactly
                               LevelCase{1, 0, 30, true, 1, 30},
                               LevelCase{1, 190, 100, false, 2, 90},
                               // Thresholds beyond an int: 2^24 x 100 still fits, 2^25 x 100 does not.
                               LevelCase{24, 1677721500, 100, false, 25, 0},
                               LevelCase{25, 2000000000, 100, false, 25, 2000000100},
                               LevelCase{31, 5000, 100, false, 31, 5100},
                               LevelCase{90, 0, 100, false, 90, 100}}) {
        citybus::test::ResetPlayerState();
        Global::statistics->level = c.level;
        Global::statistics->totalXP = c.totalXp;
        Global::hasSeasonPass = c.seasonPass;
        auto* go = engine::GameObject::Create("hub");
        auto* ui = go->AddComponent<GameUIController>();
        auto* settings = go->AddComponent<SettingsQIRO>();
        ui->ShowMissionCompletePopup(c.earned, 1000, 10);
        settings->UpdateStatsForWinMissionAndBackToMainMenu();
        int shown = c.seasonPass && c.earned <= 25 ? c.earned * 2 : c.earned;
        EXPECT_EQ(engine::PlayerPrefs::GetInt("xp"), shown);
        EXPECT_EQ(Global::statistics->level, c.newLevel) << c.level << "/" << c.totalXp << "+" << c.earned;
        EXPECT_EQ(Global::statistics->totalXP, c.newXp) << c.level << "/" << c.totalXp << "+" << c.earned;
        engine::Object::Destroy(go);
        engine::MainLoop::Step();
    }
}

TEST_F(TripEnd, PaysOnceCountsOnceAndTheWinRateIncludesThisTrip) {
    Global::coins = 100;
    GlobalData::DISTANCE_BTW_TERMINAL_ROUTE = 12;
    engine::PlayerPrefs::SetString("bs", "bus2");
    auto* go = engine::GameObject::Create("hub");
    auto* ui = go->AddComponent<GameUIController>();
    auto* settings = go->AddComponent<SettingsQIRO>();
    EXPECT_EQ(SettingsQIRO::WinRate(0, 0), 0.f) << "no trips counted: 0, not 0/0";

    ui->ShowMissionCompletePopup(100, 20000, 5000);
    ui->ShowMissionCompletePopup(25, 5000, 312);  // a second door cycle at the destination
    EXPECT_EQ(Global::coins, 100.f + 25000.f);
    EXPECT_EQ(Global::statistics->totalXP, 100);

    ui->DoubleCoinAds(25000);  // the ad pays again, then ends the trip
    ui->DoubleCoinAds(25000);
    settings->UpdateStatsForWinMissionAndBackToMainMenu();  // the menu button as well
    EXPECT_EQ(Global::coins, 100.f + 50000.f);
    EXPECT_EQ(Global::statistics->totalMatchesPlayed, 1);
    EXPECT_EQ(Global::statistics->totalMatchesWin, 1);
    EXPECT_EQ(Global::statistics->matchWinRate, 100.f);
    EXPECT_EQ(Global::statistics->travelledDistance, 12.f);
    EXPECT_EQ(engine::PlayerPrefs::GetFloat("bus2_run"), 12.f);
}

TEST_F(TripEnd, TwoTripsWithOneBusAddUpTheirDistances) {
    engine::PlayerPrefs::SetString("bs", "bus3");
    for (int km : {12, 8}) {
        GlobalData::DISTANCE_BTW_TERMINAL_ROUTE = km;
        auto* go = engine::GameObject::Create("hub");
        go->AddComponent<SettingsQIRO>()->UpdateStatsForWinMissionAndBackToMainMenu();
        engine::MainLoop::Step(3);
    }
    EXPECT_EQ(Global::statistics->travelledDistance, 20.f);
    EXPECT_EQ(engine::PlayerPrefs::GetFloat("bus3_run"), 20.f);
    EXPECT_EQ(Global::statistics->totalMatchesPlayed, 2);
}

TEST_F(TripEnd, AQuitTripCountsAsPlayedNotWon) {
    Global::statistics->totalMatchesWin = 1;
    Global::statistics->totalMatchesPlayed = 1;
    auto* go = engine::GameObject::Create("hub");
    go->AddComponent<SettingsQIRO>()->UpdateStatsForFailedMission();
    EXPECT_EQ(Global::statistics->totalMatchesPlayed, 2);
    EXPECT_EQ(Global::statistics->matchWinRate, 50.f);
}

}  // namespace
