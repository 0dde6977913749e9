// Season-pass tiers and seasonal events through the menu against a real citybus-cloud: every
// tier kind claimed once with the database holding its reward, an event's coins paid once, and an
// event mission driven from its card to its reward.
#include "engine/ui/Button.h"
#include "game/driving/BusController.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"
#include "engine/ui/UITree.h"
#include "game/menu/MenuController.h"
#include "game/menu/SeasonPassManager.h"
#include "game/menu/SeasonalEventHelper.h"
#include "game/menu/SeasonalEventsManager.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "tests/scenes/FaultyFlowFixture.h"

using namespace citybus::test;
using game::Global;
using nlohmann::json;

namespace {

std::string MenuUp(const std::string& name) {
    return "until-scene Menu\nuntil-text \"" + name + "\"\ntap MenuCanvas/PrivacyNotice/Accept\n";
}

const std::string kTiers = "MenuCanvas/SeasonTiersPanel/";

std::string Cell(bool premium, int i) { return kTiers + (premium ? "Premium" : "Free") + "/Tier" + std::to_string(i) + "/Open"; }

// The entries of a list stored under push ids.
std::vector<json> Entries(const json& node) {
    std::vector<json> out;
    if (node.is_object())
        for (const auto& [key, value] : node.items()) out.push_back(value);
    return out;
}

class SeasonRewardsFlow : public FaultyFlowTest {
protected:
    void SetUp() override {
        FaultyFlowTest::SetUp();
        known = SeedKnownPlayer(*this, *session, FreshEmail(), 1000);
        user = "users/" + known.uid;
    }
    // A holder of this season's pass whose badges reached every tier.
    void SeedHolder() {
        Seed(user + "/seasons/season1", 1);
        Seed(user + "/cs", {{"seasonPassID", "season1"}, {"currentBadge", 1000},
                            {"freeTiers", std::vector<int>(10, 1)}, {"premiumTires", std::vector<int>(10, 1)}});
    }
    // The menu up with the holder's record applied, then the rows opened; the holder is greeted
    // on opening them the first time.
    bool OpenTiersAsHolder() {
        if (!Play(MenuUp(known.name))) return false;
        if (!PumpUntil([] {
                auto* season = game::MenuController::instance ? game::MenuController::instance->seasonPassManager.get() : nullptr;
                return Global::hasSeasonPass && season && season->PassConfig.premiumTires[0] != game::TierState::Locked;
            }))
            return false;
        return Play("tap MenuCanvas/Modes/SeasonTiers\n"
                    "until-tappable MenuCanvas/SeasonPassWelcome/Close\n"
                    "tap MenuCanvas/SeasonPassWelcome/Close\n");
    }

    KnownPlayer known;
    std::string user;
};

TEST_F(SeasonRewardsFlow, EachTierKindIsClaimedOnceAndTheDatabaseHoldsItsReward) {
    SeedHolder();
    Boot();
    ASSERT_TRUE(OpenTiersAsHolder()) << transcript;
    struct Case {
        const char* kind;
        bool premium;
        int index;
        std::function<bool()> stored;
    };
    const std::vector<Case> cases = {
        {"coins", false, 0, [&] { return Stored(user + "/coins") == 1500; }},
        {"tickets", false, 1, [&] { return Stored(user + "/multiplayerTicket") == 5; }},
        {"accessory", false, 2,
         [&] {
             auto horns = Entries(Stored(user + "/props/horn"));
             return horns.size() == 1 && horns[0]["itemId"] == "horn2";
         }},
        {"accessory under its category's name", false, 7,
         [&] {
             auto lights = Entries(Stored(user + "/props/headlight"));
             return lights.size() == 1 && lights[0]["itemId"] == "headlight2";
         }},
        {"instant unlock", false, 8, [&] { return Stored(user + "/coins") == 4500; }},
        {"premium bus", true, 0,
         [&] {
             auto buses = Entries(Stored(user + "/buses/premium"));
             return buses.size() == 1 && buses[0]["busId"] == "prem1P" && buses[0]["selectedSkin"] == "prem1P_s2";
         }},
        {"terminal", true, 2,
         [&] {
             auto terminals = Entries(Stored(user + "/terminals"));
             return std::count_if(terminals.begin(), terminals.end(), [](const json& t) { return t["id"] == "ely"; }) == 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(Play("tap " + Cell(c.premium, c.index) + "\ntap " + kTiers + "TierPopup/Claim\n")) << transcript;
        ASSERT_TRUE(PumpUntil(c.stored)) << c.kind;
        ASSERT_TRUE(PumpUntil([&] {
            return Stored(user + "/cs")[c.premium ? "premiumTires" : "freeTiers"][c.index] == 2;
        }));
    }
    EXPECT_FALSE(engine::GameObject::Find("SeasonPassWelcome")) << "greeted once";
    // The game's own lists follow once the writes' answers are in.
    EXPECT_TRUE(PumpUntil([] {
        return std::find(Global::ownedTerminals.begin(), Global::ownedTerminals.end(), "ely") != Global::ownedTerminals.end();
    }));
    EXPECT_EQ(Global::ownedHorns.size(), 1u);
    EXPECT_EQ(Global::ownedLights.size(), 1u);
    Settle();
    const json before = Stored(user);

    // Claiming again, in this run and the next, changes nothing.
    auto* season = game::MenuController::instance->seasonPassManager.get();
    for (const Case& c : cases) season->Btn_TierClaim(c.index, c.premium, [] { ADD_FAILURE() << "a claimed tier paid again"; });
    Restart();
    ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\ntap MenuCanvas/Modes/SeasonTiers\n"
                     "until-tappable " + Cell(false, 3) + "\n"))
        << transcript;
    for (const Case& c : cases) {
        auto* cell = engine::FindChild(engine::GameObject::Find("MenuCanvas"), Cell(c.premium, c.index).substr(11));
        ASSERT_NE(cell, nullptr) << c.kind;
        EXPECT_FALSE(cell->GetComponent<engine::Button>()->interactable) << c.kind << ": a claimed cell takes no tap";
    }
    Settle();
    json after = Stored(user);
    for (const char* key : {"coins", "multiplayerTicket", "props", "buses", "terminals"}) EXPECT_EQ(after[key], before[key]) << key;
}

TEST_F(SeasonRewardsFlow, ABusTierForABusAlreadyOwnedStoresNothingAndAPremiumCellWithoutThePassOffersIt) {
    SeedHolder();
    Seed(user + "/buses/premium", {{"-Pa", {{"busId", "prem1P"}, {"selectedSkin", "prem1P_s1"}, {"pushID", "-Pa"}}}});
    Boot();
    ASSERT_TRUE(OpenTiersAsHolder()) << transcript;
    ASSERT_TRUE(Play("tap " + Cell(true, 0) + "\ntap " + kTiers + "TierPopup/Claim\n")) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return Stored(user + "/cs")["premiumTires"][0] == 2; }));
    Settle();
    auto buses = Entries(Stored(user + "/buses/premium"));
    ASSERT_EQ(buses.size(), 1u);
    EXPECT_EQ(buses[0]["selectedSkin"], "prem1P_s1");

    // Without the pass a premium cell opens the offer, not the claim.
    Global::hasSeasonPass = false;
    ASSERT_TRUE(Play("tap " + Cell(true, 1) + "\nuntil-tappable MenuCanvas/SeasonPass/Offer/Close\n")) << transcript;
    EXPECT_FALSE(game::MenuController::instance->seasonPassManager->ui->tierPopup->activeSelf());
}

TEST_F(SeasonRewardsFlow, APressDuringTheClaimsSaveGrantsNothingMore) {
    SeedHolder();
    // The season record's save is held back while the player presses on.
    proxy->Add({.method = "PUT", .path = user + "/cs", .delay = std::chrono::milliseconds(2500), .times = 1});
    Boot();
    ASSERT_TRUE(OpenTiersAsHolder()) << transcript;
    ASSERT_TRUE(Play("tap " + Cell(false, 0) + "\n")) << transcript;
    auto* season = game::MenuController::instance->seasonPassManager.get();
    // The popup's claim pressed twice before it goes, and the claim again while the save waits.
    season->ui->tierClaimBtn->onClick.Invoke();
    season->ui->tierClaimBtn->onClick.Invoke();
    season->Btn_TierClaim(0, false, [] { ADD_FAILURE() << "paid during the save"; });
    ASSERT_TRUE(PumpUntil([&] { return Stored(user + "/coins") == 1500; }));
    EXPECT_EQ(proxy->Answered("PUT", user + "/cs"), 0) << "the save is still on its way";
    season->Btn_TierClaim(0, false, [] { ADD_FAILURE() << "paid during the save"; });
    ASSERT_TRUE(PumpUntil([&] { return Stored(user + "/cs")["freeTiers"][0] == 2; }));
    Settle();
    EXPECT_EQ(Stored(user + "/coins"), 1500);
}

// The second event of data/season/events.json: 15000 coins for one mission on Brynhollow Depot ->
// Ardenmoor Central, no ads.
const std::string kCoinEvent = "MenuCanvas/EventsPanel/Event1/";

TEST_F(SeasonRewardsFlow, AnEventMissionIsDrivenFromItsCardToItsCoinsWhichArePaidOnce) {
    Boot();
    ASSERT_TRUE(Play(MenuUp(known.name) + "tap MenuCanvas/Modes/Events\n"
                                          "until-text \"Start Mission\"\n"
                                          "tap " + kCoinEvent + "Drive\n"
                                          "until-scene BrynhollowToArdenmoor 60\n"
                                          "until-tappable GameUI/StartButton 30\n"
                                          "wait 3\n"
                                          "tap GameUI/StartButton\n"
                                          "hold GameUI/DrivingControls/Gas 25\n"
                                          "until-text \"Mission complete!\" 30\n"))
        << transcript;
    EXPECT_EQ(game::GlobalData::GAME_MODE_TYPE, game::GameMode::Mission);
    ASSERT_TRUE(PumpUntil([&] { return Stored(user + "/ce/1")["travelProgress"] == 1; }));
    EXPECT_EQ(Stored(user + "/ce/1")["isAchived"], true);
    ASSERT_TRUE(Play("tap GameUI/Popups/SeasonalEventComplete/MenuButton\n"
                     "until-scene Menu 60\n"
                     "until-text \"" + known.name + "\"\n"
                     "tap MenuCanvas/Modes/Events\n"
                     "until-text \"Claim Bus\"\n"))
        << transcript;
    // The card pressed twice in one frame, as a double tap lands: one payment.
    auto* cards = game::MenuController::instance->seasonalEvent.get();
    cards->data[1].seasonalEventDriveBtn->onClick.Invoke();
    cards->data[1].seasonalEventDriveBtn->onClick.Invoke();
    ASSERT_TRUE(Play("until-text \"Reward claimed!\"\n")) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return Stored(user + "/coins") == 16000; }));
    EXPECT_EQ(Stored(user + "/ce/1")["isClaimed"], true);
    EXPECT_EQ(cards->data[1].btnText->text, "Claimed");
    EXPECT_FALSE(cards->data[1].seasonalEventDriveBtn->interactable);
    Settle();
    EXPECT_EQ(Stored(user + "/coins"), 16000);
}

TEST_F(SeasonRewardsFlow, AnEventsStoredProgressIsLoadedAndOneOfAnotherEventIsStartedAgain) {
    Seed(user + "/ce/0", {{"eventID", "harbour-lights-2027"}, {"isAchived", false}, {"adsProgress", 1},
                          {"travelProgress", 0}, {"isClaimed", false}});
    Seed(user + "/ce/1", {{"eventID", "last-years-event"}, {"isAchived", true}, {"adsProgress", 4},
                          {"travelProgress", 4}, {"isClaimed", true}});
    Boot();
    ASSERT_TRUE(Play(MenuUp(known.name) + "tap MenuCanvas/Modes/Events\nuntil-text \"1/2\"\n")) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return Stored(user + "/ce/1")["eventID"] == "depot-dash-2027"; }));
    json reset = Stored(user + "/ce/1");
    EXPECT_EQ(reset["travelProgress"], 0);
    EXPECT_EQ(reset["isClaimed"], false);
    EXPECT_EQ(game::SeasonalEventsManager::self->config[0].watchedAdsAmount, 1);
}

TEST_F(SeasonRewardsFlow, ARewardedAdCountsForTheCardUsedLastAndTheAchievedEventShowsItsReward) {
    Seed(user + "/ce/0", {{"eventID", "harbour-lights-2027"}, {"isAchived", false}, {"adsProgress", 1},
                          {"travelProgress", 1}, {"isClaimed", false}});
    ServeAdClips();
    Boot();
    // Any rewarded ad counts, whatever it pays: here the menu's coin ad, for the first card.
    ASSERT_TRUE(Play(MenuUp(known.name) + "tap MenuCanvas/Modes/Events\nuntil-text \"1/2\"\n"
                                          "tap MenuCanvas/EventsPanel/Close\n"
                                          "tap MenuCanvas/PlayerStrip/CoinAd\nclose-ad\n"))
        << transcript;
    ASSERT_TRUE(PumpUntil([&] { return Stored(user + "/ce/0")["adsProgress"] == 2; }));
    EXPECT_EQ(Stored(user + "/ce/0")["isAchived"], true);
    ASSERT_TRUE(Play("tap MenuCanvas/Modes/Events\nuntil-text \"2/2\"\nuntil-text \"Claim Bus\"\n")) << transcript;
    // The bus: a premium bus of the player's, with the event's skin.
    ASSERT_TRUE(Play("tap MenuCanvas/EventsPanel/Event0/Drive\nuntil-text \"Reward claimed!\"\n")) << transcript;
    auto buses = Entries(Stored(user + "/buses/premium"));
    ASSERT_EQ(buses.size(), 1u);
    EXPECT_EQ(buses[0]["busId"], "prem2P");
    EXPECT_EQ(buses[0]["selectedSkin"], "prem2P_s1");
    EXPECT_EQ(Stored(user + "/ce/0")["isClaimed"], true);
}

TEST_F(SeasonRewardsFlow, TheRandomRouteDrawsAnOpenRouteAndDrivesTheEventsBus) {
    Boot();
    ASSERT_TRUE(Play(MenuUp(known.name) + "tap MenuCanvas/Modes/Events\nuntil-text \"00\"\n"
                                          "tap MenuCanvas/EventsPanel/RandomRoute/Play\n"
                                          "until-tappable GameUI/StartButton 60\n"))
        << transcript;
    EXPECT_EQ(game::GlobalData::GAME_MODE_TYPE, game::GameMode::Other);
    EXPECT_NE(game::GlobalData::SELECTED_TERMINAL_ID, "ely") << "the exclusive terminal is never drawn";
    EXPECT_TRUE(game::GlobalData::currentWeatherMode == game::WeatherMode::Day ||
                game::GlobalData::currentWeatherMode == game::WeatherMode::Night);
    auto* bus = vehicle::VehicleManager::activePlayerVehicle();
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->GetComponent<game::BusController>()->busID, "bus4");
    // The destination's mark shows; the start's does not.
    EXPECT_TRUE(engine::FindChild(engine::GameObject::Find("OtherEventDestination"), "Fx")->activeSelf());
    EXPECT_FALSE(engine::FindChild(engine::GameObject::Find("OtherEventStart"), "Fx")->activeSelf());
}

}  // namespace
