#pragma once
// Global and GlobalData live for the whole process; tests put them back to their start values.
#include <functional>
#include <vector>

#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "tests/support/EngineTest.h"

namespace citybus::test {

// Every player-state field's start value, taken when the test program starts (the fields'
// own initializers run first), so tests put them back without restating them.
class PlayerStateAtStart {
public:
    PlayerStateAtStart() {
        using game::Global;
        using game::GlobalData;
        Keep(Global::zarvoUser);
        Keep(Global::user);
        Keep(Global::statistics);
        Keep(Global::coins);
        Keep(Global::multiplayerTicket);
        Keep(Global::dailySpin);
        Keep(Global::ownedTerminals);
        Keep(Global::ownedRoutes);
        Keep(Global::seasonPassExpireDate);
        Keep(Global::hasSeasonPass);
        Keep(Global::customAdsEnabled);
        Keep(GlobalData::SELECTED_TERMINAL);
        Keep(GlobalData::SELECTED_ROUTE);
        Keep(GlobalData::SELECTED_TERMINAL_NAME);
        Keep(GlobalData::SELECTED_ROUTE_NAME);
        Keep(GlobalData::SELECTED_TERMINAL_ID);
        Keep(GlobalData::SELECTED_ROUTE_ID);
        Keep(GlobalData::DISTANCE_BTW_TERMINAL_ROUTE);
        Keep(GlobalData::PLAY_TIME);
        Keep(GlobalData::TRAFFIC_FREQUENCY);
        Keep(GlobalData::DEFAULT_SUBSCENE);
        Keep(GlobalData::CURRENT_SUBSCENE);
        Keep(GlobalData::ADITIONAL_SUBSCENE);
        Keep(GlobalData::SELECTED_MOTHER_SCENE_NAME);
        Keep(GlobalData::SPAWN_POINT_INDEX);
        Keep(GlobalData::BUSACCELERATION);
        Keep(GlobalData::BUSTOTALRUNTIME);
        Keep(GlobalData::skin);
        Keep(GlobalData::fastTravel);
        Keep(GlobalData::overSpeedTime);
        Keep(GlobalData::isInMission);
        Keep(GlobalData::isExclusive);
        Keep(GlobalData::isSpecialTrip);
        Keep(GlobalData::specialTripBusID);
        Keep(GlobalData::isTesting);
        Keep(GlobalData::playerIndex);
        Keep(GlobalData::selectedBus);
        Keep(GlobalData::selectedRegion);
        Keep(GlobalData::customSkins);
        Keep(GlobalData::busSpawned);
        Keep(GlobalData::fastTravelPosition);
        Keep(GlobalData::fastTravelRotation);
        Keep(GlobalData::currentWeatherMode);
        Keep(GlobalData::GAME_MODE_TYPE);
        Keep(GlobalData::loadingInProgress);
        Keep(GlobalData::missionIndex);
        Keep(GlobalData::news);
        Keep(GlobalData::tempFuelAmmount);
        Keep(Global::ownedBuses);
        Keep(Global::ownedPremiumBuses);
        Keep(Global::ownedPaints);
        Keep(Global::ownedSteering);
        Keep(Global::ownedWheels);
        Keep(Global::ownedHorns);
        Keep(Global::ownedLights);
        Keep(Global::ownedCharms);
        Keep(Global::ownedBumpers);
        Keep(Global::ownedShield);
        Keep(Global::ownedFuels);
    }
    void Restore() const {
        for (const auto& restore : restore_) restore();
    }

private:
    template <class T>
    void Keep(T& field) {
        restore_.push_back([&field, start = field] { field = start; });
    }
    std::vector<std::function<void()>> restore_;
};

inline const PlayerStateAtStart kPlayerStateAtStart;

inline void ResetPlayerState() { kPlayerStateAtStart.Restore(); }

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
