#pragma once
// Global and GlobalData live for the whole process; tests put them back to their start values.
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "tests/support/EngineTest.h"

namespace citybus::test {

inline void ResetPlayerState() {
    using game::Global;
    using game::GlobalData;
    Global::zarvoUser = game::ZarvoUser{};
    Global::user.reset();
    Global::statistics = game::Statistics{};
    Global::coins = 0;
    Global::multiplayerTicket = 0;
    Global::dailySpin = 0;
    for (auto* list : {&Global::ownedBuses, &Global::ownedPremiumBuses}) list->clear();
    for (auto* list : {&Global::ownedPaints, &Global::ownedSteering, &Global::ownedWheels, &Global::ownedHorns,
                       &Global::ownedLights, &Global::ownedCharms, &Global::ownedBumpers, &Global::ownedShield,
                       &Global::ownedFuels})
        list->clear();
    Global::ownedTerminals.clear();
    Global::ownedRoutes.clear();
    Global::seasonPassExpireDate = "";
    Global::hasSeasonPass = false;
    Global::customAdsEnabled = true;

    GlobalData::SELECTED_TERMINAL = 0;
    GlobalData::SELECTED_ROUTE = 0;
    GlobalData::SELECTED_TERMINAL_NAME = "";
    GlobalData::SELECTED_ROUTE_NAME = "";
    GlobalData::SELECTED_TERMINAL_ID = "";
    GlobalData::SELECTED_ROUTE_ID = "";
    GlobalData::DISTANCE_BTW_TERMINAL_ROUTE = 0;
    GlobalData::PLAY_TIME = 0;
    GlobalData::TRAFFIC_FREQUENCY = 0;
    GlobalData::DEFAULT_SUBSCENE = "";
    GlobalData::CURRENT_SUBSCENE = "";
    GlobalData::ADITIONAL_SUBSCENE = "";
    GlobalData::SELECTED_MOTHER_SCENE_NAME = "";
    GlobalData::SPAWN_POINT_INDEX = 0;
    GlobalData::BUSACCELERATION = 0;
    GlobalData::BUSTOTALRUNTIME = 0;
    GlobalData::skin.clear();
    GlobalData::fastTravel = false;
    GlobalData::overSpeedTime = 0;
    GlobalData::isInMission = false;
    GlobalData::isExclusive = false;
    GlobalData::isSpecialTrip = false;
    GlobalData::specialTripBusID = "bus1";
    GlobalData::isTesting = false;
    GlobalData::playerIndex = 0;
    GlobalData::selectedBus = "";
    GlobalData::selectedRegion = "asia";
    GlobalData::customSkins.clear();
    GlobalData::busSpawned = false;
    GlobalData::fastTravelPosition = {};
    GlobalData::fastTravelRotation = {};
    GlobalData::currentWeatherMode = game::WeatherMode::Day;
    GlobalData::GAME_MODE_TYPE = game::GameMode::Career;
    GlobalData::loadingInProgress = false;
    GlobalData::missionIndex = 0;
    GlobalData::news.reset();
    GlobalData::tempFuelAmmount = 0;
}

class PlayerStateTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetPlayerState();
    }
    void TearDown() override {
        ResetPlayerState();
        EngineTest::TearDown();
    }
};

}  // namespace citybus::test
