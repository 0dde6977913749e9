// The menu as a player meets it when the network is slow or fails: the season check, the coin
// refresh, the season pass purchase, the username change and an ad asked for while one is up.
#include <future>

#include "game/ads/AdManager.h"
#include "game/ads/GoogleAdManager.h"
#include "game/ads/FullScreenAdHold.h"
#include "game/menu/MenuController.h"
#include "game/player/DataManager.h"
#include "game/player/GlobalData.h"
#include "game/player/Global.h"
#include "game/shared/CurrencyController.h"
#include "packages/ads/AdNetwork.h"
#include "packages/vehicle/VehicleManager.h"
#include "tests/scenes/FaultyFlowFixture.h"

using namespace citybus::test;
using game::Global;
using nlohmann::json;

namespace {

std::string MenuUp(const std::string& name) {
    return "until-scene Menu\nuntil-text \"" + name + "\"\n";
}

class MenuFaultTest : public FaultyFlowTest {
protected:
    std::string Shown() {
        size_t from = transcript.size();
        Play("print\n");
        return transcript.substr(from);
    }
};

TEST_F(MenuFaultTest, ASeasonDateThatCannotBeReadEndsNoSeasonAndIsAskedForAtTheNextMenuStart) {
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 10);
    proxy->Add({.method = "GET", .path = "/CloudControl/seasonExpireDate", .status = 503});
    Boot();
    ASSERT_TRUE(Play(MenuUp(known.name) + "tap MenuCanvas/PrivacyNotice/Accept\nuntil-tappable MenuCanvas/Modes/Career 5\n"))
        << transcript;
    ASSERT_TRUE(PumpUntil([&] { return proxy->Answered("GET", "/CloudControl/seasonExpireDate") >= 1; }));
    Settle(1);
    std::string shown = Shown();
    EXPECT_EQ(shown.find("This season is over"), std::string::npos) << shown;
    EXPECT_FALSE(OverlayUp());
    EXPECT_TRUE(engine::Debug::Contains("the season's end date could not be read"));

    // The network is back; the next menu start (a trip's end) reads the date.
    proxy->Clear();
    engine::SceneManager::LoadScene("Menu");
    ASSERT_TRUE(Play(MenuUp(known.name) + "until-text \"29 Days\"\n")) << transcript;
}

// The statistics and the profile are read side by side: a slow statistics answer still reaches the
// strip the profile's answer has already shown.
TEST_F(MenuFaultTest, StatisticsAnsweredAfterTheProfileStillShowOnTheStrip) {
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 10);
    proxy->Add({.method = "GET", .path = "/users/" + known.uid + "/statistics", .delay = std::chrono::milliseconds(1500),
                .holdAnswer = true, .times = 1});
    Boot();
    ASSERT_TRUE(Play(MenuUp(known.name))) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return proxy->Answered("GET", "/users/" + known.uid + "/statistics") >= 1; }));
    EXPECT_TRUE(Play("until-text \"03.46 KM\" 5\nuntil-text \"07\" 5\n")) << Shown();
}

TEST_F(MenuFaultTest, AnEmptyPublishedSeasonDateIsReadOnceAndTheMenuComesUp) {
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 10);
    Seed("CloudControl/seasonExpireDate", "");
    Boot();
    ASSERT_TRUE(Play(MenuUp(known.name) + "wait 3\n")) << transcript;
    // One read by the loader and one by the refresh; an empty date is no date to fetch again.
    EXPECT_LE(proxy->Count("GET", "/CloudControl/seasonExpireDate"), 2);
    EXPECT_FALSE(OverlayUp());
    EXPECT_EQ(Global::seasonPassExpireDate.empty(), false);
}

TEST_F(MenuFaultTest, AFailedSeasonPassPurchaseMakesNoHolderNowOrAtTheNextStart) {
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 10);
    proxy->Add({.method = "PUT", .path = "/users/" + known.uid + "/seasons/", .status = 503});
    Boot();
    ASSERT_TRUE(Play(MenuUp(known.name) + "tap MenuCanvas/PrivacyNotice/Accept\n")) << transcript;
    // The season check's own entry is a PUT on the same path; it may still be on its way.
    auto allAnswered = [&] { return proxy->Answered("PUT", "/seasons/") == proxy->Count("PUT", "/seasons/"); };
    const int before = proxy->Count("PUT", "/seasons/");
    ASSERT_TRUE(Play("tap MenuCanvas/SeasonPass/Offer/Buy\n")) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return proxy->Count("PUT", "/seasons/") > before && allAnswered(); }));
    EXPECT_TRUE(PumpUntil([&] { return !OverlayUp(); })) << "a failed purchase leaves the overlay up";
    Settle(1);
    EXPECT_FALSE(Global::hasSeasonPass);
    ASSERT_TRUE(Play("until-tappable MenuCanvas/SeasonPass/Offer/Buy 5\n")) << transcript;

    proxy->Clear();
    Restart();
    ASSERT_TRUE(Play(MenuUp(known.name) + "wait 2\n")) << transcript;
    EXPECT_FALSE(Global::hasSeasonPass) << "the purchase that failed counts as bought at the next start";
}

TEST_F(MenuFaultTest, ACoinRefreshAnsweredAfterACoinStoreLeavesTheStoredBalance) {
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 1000);
    ServeAdClips();
    Boot();
    ASSERT_TRUE(Play(MenuUp(known.name) + "tap MenuCanvas/PrivacyNotice/Accept\n")) << transcript;
    ASSERT_TRUE(PumpUntil([] { return game::DataManager::self && game::DataManager::self->HasDataCoin(); }));

    // The next start takes the balance from the cache; the refresh's read of it is slow.
    proxy->Add({.method = "GET", .path = "/users/" + known.uid + "/coins", .delay = std::chrono::milliseconds(3000),
                .holdAnswer = true});
    const int readsBefore = proxy->Answered("GET", "/users/" + known.uid + "/coins");
    Restart();
    ASSERT_TRUE(Play(MenuUp(known.name) + "tap MenuCanvas/PlayerStrip/CoinAd\nclose-ad\n")) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return Stored("users/" + known.uid + "/coins") == 1500; }));
    EXPECT_TRUE(PumpUntil([] { return engine::Debug::ContainsExact("Rewarded! Player got 500 coins. Now have 1500"); }));
    ASSERT_TRUE(PumpUntil([&] { return proxy->Answered("GET", "/users/" + known.uid + "/coins") > readsBefore; }, 15));
    Settle();
    EXPECT_FLOAT_EQ(Global::coins, 1500) << "the refresh put back the balance from before the reward";
    EXPECT_FLOAT_EQ(game::DataManager::self->GetCoin(), 1500);
    EXPECT_EQ(game::MenuController::instance->menuUIController->coinText->text,
              game::CurrencyController::CacualateToShort(1500));
}

TEST_F(MenuFaultTest, ASecondAdRequestWhileAnAdIsUpLeavesTheShownAdToPay) {
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 1000);
    ServeAdClips();
    Boot();
    ASSERT_TRUE(Play(MenuUp(known.name) + "tap MenuCanvas/PrivacyNotice/Accept\ntap MenuCanvas/PlayerStrip/CoinAd\n"))
        << transcript;
    ASSERT_TRUE(PumpUntil([] { return ads::AdNetwork::Showing() != nullptr; }));
    // Another screen's requests meanwhile: they wait for none.
    int otherGrants = 0;
    game::AdManager::instance->ShowGoogleRewardAd([&] { ++otherGrants; });
    game::AdManager::instance->ShowGoogleInterstitialAd();
    ASSERT_TRUE(Play("close-ad\nwait 1\n")) << transcript;
    EXPECT_TRUE(PumpUntil([&] { return Stored("users/" + known.uid + "/coins") == 1500; })) << "the shown ad never paid" << transcript;
    EXPECT_FLOAT_EQ(Global::coins, 1500);
    EXPECT_EQ(otherGrants, 0);
    EXPECT_FALSE(game::FullScreenAdHold::IsHeld());
    EXPECT_EQ(engine::Time::timeScale, 1.f) << "the game stays frozen behind an ad that is gone";
    EXPECT_EQ(ads::AdNetwork::Shows().size(), 1u);
    EXPECT_TRUE(engine::Debug::Contains("ad request refused: an ad is on screen"));
}

class CoinAdTapsTest : public MenuFaultTest, public ::testing::WithParamInterface<int> {};

// A player taps "+500 coins" again and again while the ad is still loading: the first tap waits
// for that ad, the others are refused; one ad, paid once it is watched, the game running again
// after it and the next trip on the road.
TEST_P(CoinAdTapsTest, QuickTapsOnTheCoinAdShowOneAdAndPayItOnce) {
    const int taps = GetParam();
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 1000);
    std::promise<void> loaded;
    struct Release {
        std::promise<void>& p;
        bool done = false;
        void operator()() {
            if (!done) p.set_value();
            done = true;
        }
        ~Release() { (*this)(); }
    } release{loaded};
    ServeAdClips(loaded.get_future().share());
    Boot();
    std::string quick;
    for (int i = 0; i < taps; ++i) quick += "tap MenuCanvas/PlayerStrip/CoinAd\n";
    ASSERT_TRUE(Play(MenuUp(known.name) + "tap MenuCanvas/PrivacyNotice/Accept\n" + quick)) << transcript;
    auto* wrapper = engine::FindObjectOfType<game::GoogleAdManager>();
    ASSERT_NE(wrapper, nullptr);
    EXPECT_TRUE(wrapper->IsWaitingForLoad(game::AdType::Reward));
    Settle(0.3);
    EXPECT_EQ(Stored("users/" + known.uid + "/coins"), 1000) << "a tap paid without an ad";
    int refused = 0;
    for (const auto& line : engine::Debug::Lines())
        if (line.text.find("ad request refused: another waits for its ad") != std::string::npos) ++refused;
    EXPECT_EQ(refused, taps - 1);

    release();  // the ad has loaded
    ASSERT_TRUE(Play("close-ad\nwait 1\n")) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return Stored("users/" + known.uid + "/coins") == 1500; })) << "the watched ad never paid" << transcript;
    Settle(1);
    EXPECT_EQ(Stored("users/" + known.uid + "/coins"), 1500) << "a tap paid without an ad";
    EXPECT_FLOAT_EQ(Global::coins, 1500);
    EXPECT_EQ(ads::AdNetwork::Shows().size(), 1u) << "the network ad was not the one shown";
    EXPECT_FALSE(ads::AdNetwork::Showing());
    EXPECT_FALSE(game::FullScreenAdHold::IsHeld());
    EXPECT_EQ(engine::Time::timeScale, 1.f) << "the game stays frozen after the ad";

    ASSERT_TRUE(Play("tap MenuCanvas/Modes/Career\nuntil-text \"XP:\"\ntap MenuCanvas/CareerPanel/Play\n")) << transcript;
    ASSERT_TRUE(Play("until-scene " + game::GlobalData::SELECTED_MOTHER_SCENE_NAME + " 60\n")) << transcript;
    EXPECT_TRUE(PumpUntil([] { return vehicle::VehicleManager::activePlayerVehicle() != nullptr; }))
        << "the trip spawned no bus";
    EXPECT_TRUE(game::GlobalData::busSpawned);
    Settle();
    EXPECT_EQ(Stored("users/" + known.uid + "/coins"), 1500);
}

INSTANTIATE_TEST_SUITE_P(Taps, CoinAdTapsTest, ::testing::Values(2, 3),
                         [](const auto& info) { return std::to_string(info.param) + "Taps"; });

}  // namespace
