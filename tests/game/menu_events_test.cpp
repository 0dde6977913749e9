// The seasonal events and the random-route event on their own: no gateway, so progress is only
// kept in memory; counting, the cards and the draw are what is checked here.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/driving/OtherEventTrigger.h"
#include "game/driving/SeasonalEventTravelTrigger.h"
#include "game/menu/OtherEventManager.h"
#include "game/menu/SeasonalEventHelper.h"
#include "game/menu/SeasonalEventsManager.h"
#include "game/player/GlobalData.h"
#include "tests/game/player_support.h"

namespace citybus::test {
namespace {

using engine::GameObject;
using game::SeasonalEventsManager;
using Event = SeasonalEventsManager::EventsConfig;

Event MakeEvent(const std::string& id, int ads, int trips) {
    Event e;
    e.eventID = id;
    e.targetWatchAdsAmount = ads;
    e.targetTravelAmount = trips;
    return e;
}

class SeasonalEventTest : public PlayerStateTest {
protected:
    void SetUp() override {
        PlayerStateTest::SetUp();
        events = GameObject::Create("Events")->AddComponent<SeasonalEventsManager>();
        events->config = {MakeEvent("first", 3, 2), MakeEvent("second", 1, 1)};
    }
    SeasonalEventsManager* events = nullptr;
};

TEST_F(SeasonalEventTest, BothTargetsAchieveAnEventAndAnAchievedEventCountsNothingMore) {
    ASSERT_EQ(SeasonalEventsManager::self.get(), events);
    // "eventIndex" never written: the ads count for the first event.
    for (int i = 0; i < 3; ++i) events->IncreaseWatchAdsCount();
    events->IncreaseTravelCount(0);
    EXPECT_FALSE(events->config[0].isAchived) << "three ads and one trip of two";
    events->IncreaseTravelCount(0);
    EXPECT_TRUE(events->config[0].isAchived);
    events->IncreaseWatchAdsCount();
    events->IncreaseTravelCount(0);
    EXPECT_EQ(events->config[0].watchedAdsAmount, 3);
    EXPECT_EQ(events->config[0].travelAmount, 2);
    EXPECT_EQ(events->config[1].watchedAdsAmount, 0);
}

TEST_F(SeasonalEventTest, AdsCountForTheLastUsedCardAndAPositionPastTheListCountsNowhere) {
    engine::PlayerPrefs::SetInt("eventIndex", 1);
    events->IncreaseWatchAdsCount();
    EXPECT_EQ(events->config[1].watchedAdsAmount, 1);
    for (int stale : {2, 9, -1}) {
        engine::PlayerPrefs::SetInt("eventIndex", stale);
        events->IncreaseWatchAdsCount();
    }
    EXPECT_EQ(events->config[0].watchedAdsAmount, 0);
    EXPECT_EQ(events->config[1].watchedAdsAmount, 1);
    events->IncreaseTravelCount(5);  // a mission index of no event
    events->Btn_Play(5);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("eventIndex", 0), -1) << "a press on no card is no card used";
}

TEST_F(SeasonalEventTest, TheMissionsEndCountsOneTripPerDriveHoweverOftenTheBusDrivesIn) {
    game::GlobalData::GAME_MODE_TYPE = game::GameMode::Mission;
    game::GlobalData::missionIndex = 0;
    GameObject* end = GameObject::Create("MissionEnd0");
    auto* trigger = end->AddComponent<game::SeasonalEventTravelTrigger>();
    trigger->eventIndex = 0;
    GameObject* bus = GameObject::Create("Bus");
    bus->layer = 8;
    auto* body = bus->AddComponent<engine::BoxCollider>();
    for (int entry = 0; entry < 3; ++entry) {
        trigger->OnTriggerEnter(body);
        trigger->OnTriggerExit(body);
    }
    EXPECT_EQ(events->config[0].travelAmount, 1);
    GameObject* car = GameObject::Create("Car");
    car->layer = 9;
    auto* other = car->AddComponent<engine::BoxCollider>();
    auto* second = GameObject::Create("MissionEnd1")->AddComponent<game::SeasonalEventTravelTrigger>();
    second->eventIndex = 0;
    second->OnTriggerEnter(other);
    EXPECT_EQ(events->config[0].travelAmount, 1) << "only the player's bus counts";
}

TEST_F(SeasonalEventTest, OutsideAMissionTheEndRemovesItselfAndInOneOnlyItsOwnEventStays) {
    game::GlobalData::GAME_MODE_TYPE = game::GameMode::Career;
    GameObject* career = GameObject::Create("End");
    career->AddComponent<game::SeasonalEventTravelTrigger>();
    engine::MainLoop::Step();
    EXPECT_EQ(career->GetComponent<game::SeasonalEventTravelTrigger>(), nullptr);
    game::GlobalData::GAME_MODE_TYPE = game::GameMode::Mission;
    game::GlobalData::missionIndex = 1;
    auto end = [](int eventIndex) {
        return engine::Instantiate([eventIndex](GameObject& g) { g.AddComponent<game::SeasonalEventTravelTrigger>()->eventIndex = eventIndex; });
    };
    GameObject* mine = end(1);
    GameObject* other = end(0);
    EXPECT_TRUE(mine->activeSelf());
    EXPECT_FALSE(other->activeSelf());
}

TEST_F(SeasonalEventTest, ACardShowsItsBarsWithinTheirRangeAndItsButtonByTheEventsState) {
    auto* cards = GameObject::Create("Cards")->AddComponent<game::SeasonalEventHelper>();
    for (int i = 0; i < 2; ++i) {
        game::SeasonalEventHelper::Data d;
        d.seasonalEventDriveBtn = GameObject::Create("Drive")->AddComponent<engine::Button>();
        d.btnText = GameObject::Create("Label")->AddComponent<engine::Text>();
        d.adsSlider = GameObject::Create("Ads")->AddComponent<engine::Slider>();
        d.adsSlider->set_maxValue(5);
        d.travelSlider = GameObject::Create("Trips")->AddComponent<engine::Slider>();
        d.travelSlider->set_maxValue(2);
        d.adsCountText = GameObject::Create("AdsCount")->AddComponent<engine::Text>();
        d.travelCountText = GameObject::Create("TripsCount")->AddComponent<engine::Text>();
        cards->data.push_back(d);
    }
    engine::MainLoop::Step();
    events->config[0].watchedAdsAmount = 7;
    events->config[0].travelAmount = 1;
    events->OnDataLoad.Invoke(0);
    EXPECT_EQ(cards->data[0].adsCountText->text, "5/5");
    EXPECT_EQ(cards->data[0].travelCountText->text, "1/2");
    EXPECT_EQ(cards->data[0].btnText->text, "Start Mission");
    events->config[1].isAchived = true;
    cards->UpdateData(1);
    EXPECT_EQ(cards->data[1].btnText->text, "Claim Reward");
    cards->UpdateData();
    EXPECT_EQ(cards->data[1].btnText->text, "Claim Bus");
    events->config[1].isClaimed = true;
    cards->UpdateData(1);
    EXPECT_EQ(cards->data[1].btnText->text, "Claimed");
    EXPECT_FALSE(cards->data[1].seasonalEventDriveBtn->interactable);
    EXPECT_TRUE(cards->data[0].seasonalEventDriveBtn->interactable);
}

TEST_F(SeasonalEventTest, ARecordTakenOverKeepsTheClaimOnlyFromTheLoadAndOneOfAnotherEventIsNotTaken) {
    game::EventsConfigForDataBase record{"second", true, 1, 1, true};
    events->UpdateData(record, 1);
    EXPECT_TRUE(events->config[1].isAchived);
    EXPECT_EQ(events->config[1].travelAmount, 1);
    EXPECT_FALSE(events->config[1].isClaimed) << "the refresh does not take the claim over";
    game::EventsConfigForDataBase stranger{"old-event", true, 9, 9, true};
    events->UpdateData(stranger, 0);
    EXPECT_EQ(events->config[0].watchedAdsAmount, 0);
    events->UpdateData(record, 4);  // no event there
}

game::TerminalObject Catalogue(std::vector<std::pair<bool, int>> terminals) {
    game::TerminalObject catalogue;
    for (size_t i = 0; i < terminals.size(); ++i) {
        game::Terminal t;
        t.terminalId = "t" + std::to_string(i);
        t.isExclusive = terminals[i].first;
        t.availableRoutes.resize(static_cast<size_t>(terminals[i].second));
        catalogue.terminals.push_back(t);
    }
    return catalogue;
}

TEST(RandomRouteDraw, NeverAnExclusiveTerminalNorRainAndEndsWhenEveryTerminalIsExclusive) {
    engine::Random::InitState(7);
    auto catalogue = Catalogue({{true, 2}, {false, 3}, {false, 0}, {true, 1}, {false, 1}});
    std::set<int> terminals, weathers, routesOf1;
    for (int i = 0; i < 400; ++i) {
        auto d = game::OtherEventManager::DrawRoute(catalogue);
        ASSERT_TRUE(d.has_value());
        terminals.insert(d->terminal);
        weathers.insert(d->weather);
        if (d->terminal == 1) routesOf1.insert(d->route);
        if (d->terminal == 4) {
            EXPECT_EQ(d->route, 0);
        }
    }
    EXPECT_EQ(terminals, (std::set<int>{1, 4})) << "open terminals with a route only";
    EXPECT_EQ(weathers, (std::set<int>{0, 1})) << "day or night, never rain";
    EXPECT_EQ(routesOf1, (std::set<int>{0, 1, 2}));
    EXPECT_FALSE(game::OtherEventManager::DrawRoute(Catalogue({{true, 2}, {true, 1}})).has_value());
    EXPECT_FALSE(game::OtherEventManager::DrawRoute(Catalogue({})).has_value());
}

TEST_F(SeasonalEventTest, TheRandomRoutesDestinationCountsEachArrivalAndTheStartCountsNone) {
    auto* other = GameObject::Create("Other")->AddComponent<game::OtherEventManager>();
    game::GlobalData::GAME_MODE_TYPE = game::GameMode::Other;
    game::GlobalData::SELECTED_TERMINAL_ID = "ard";
    game::GlobalData::SELECTED_ROUTE_ID = "bry";
    auto trigger = [](const std::string& id) {
        game::OtherEventTrigger* t = nullptr;
        engine::Instantiate([&](GameObject& g) {
            t = g.AddComponent<game::OtherEventTrigger>();
            t->terminalID = id;
            GameObject* fx = GameObject::Create("Fx" + id);
            fx->transform()->SetParent(g.transform());
            fx->SetActive(false);
            t->fx = fx;
        });
        return t;
    };
    auto* start = trigger("ard");
    auto* destination = trigger("bry");
    engine::MainLoop::Step();
    EXPECT_TRUE(destination->fx->activeSelf());
    EXPECT_FALSE(start->fx->activeSelf());
    GameObject* bus = GameObject::Create("Bus");
    bus->layer = 8;
    auto* body = bus->AddComponent<engine::BoxCollider>();
    start->OnTriggerEnter(body);
    start->OnTriggerExit(body);
    for (int arrival = 0; arrival < 2; ++arrival) {
        destination->OnTriggerEnter(body);
        destination->OnTriggerExit(body);
    }
    EXPECT_EQ(other->GetRewardCount(), 2);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("otherEventReward", 0), 2);
    game::GlobalData::GAME_MODE_TYPE = game::GameMode::Career;
    auto* career = trigger("bry");
    engine::MainLoop::Step();
    EXPECT_FALSE(career->gameObject()->activeSelf()) << "outside the event its marks are off";
}

}  // namespace
}  // namespace citybus::test
