#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include <nlohmann/json.hpp>

#include "game/ads/CustomAds.h"
#include "game/ads/WatchAdsGetCoin.h"
#include "game/menu/ControllerGarage.h"
#include "game/driving/GameUIController.h"
#include "game/driving/TimeScaleOwner.h"
#include "game/shared/CurrencyController.h"
#include "engine/physics/Rigidbody.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"
#include "tests/game/ads_support.h"
#include "tests/support/TestServer.h"

using namespace engine;
using namespace citybus::test;
using game::AdManager;
using game::AdType;
using game::FullScreenAdHold;
using game::GlobalData;

namespace {

class AdFacade : public AdsTest {};

TEST_F(AdFacade, TheTestSwitchPaysAndCountsWithoutAskingTheNetwork) {
    StartAds();
    GlobalData::isTesting = true;
    const int loadsBefore = ads::AdNetwork::TotalLoads();
    // Each request by itself: its own grant once, the caller's extra action only where the
    // request keeps it (the others count the seasonal ad instead).
    struct Case {
        const char* request;
        std::function<void(AdManager&, AdManager::Action grant, AdManager::Action extra)> ask;
        int extras;
        int counted;
    };
    const Case cases[] = {
        {"general", [](AdManager& m, auto grant, auto extra) { m.ShowGoogleRewardAd(grant, {}, extra); }, 0, 1},
        {"skin", [](AdManager& m, auto grant, auto extra) { m.ShowSkinGoogleRewardAd(grant, {}, extra); }, 1, 0},
        {"fuel", [](AdManager& m, auto grant, auto extra) { m.ShowFuelGoogleRewardAd(grant, {}, extra); }, 0, 1},
    };
    for (const Case& c : cases) {
        Debug::Clear();
        int grants = 0, extras = 0;
        const int countedBefore = events->count;
        c.ask(*manager, [&] { ++grants; }, [&] { ++extras; });
        EXPECT_EQ(grants, 1) << c.request << ": the grant runs once, inside the call";
        EXPECT_EQ(extras, c.extras) << c.request;
        EXPECT_EQ(events->count - countedBefore, c.counted) << c.request;
        EXPECT_TRUE(Debug::ContainsExact("ads skipped. in test mode")) << c.request;
    }
    Debug::Clear();
    manager->ShowGoogleInterstitialAd();
    EXPECT_FALSE(Debug::Contains("ads skipped")) << "an interstitial in test mode does nothing at all";
    MainLoop::Step(5);
    EXPECT_EQ(ads::AdNetwork::TotalLoads(), loadsBefore);
    EXPECT_TRUE(ads::AdNetwork::Shows().empty());
    EXPECT_FALSE(HouseView()->isShowing());
}

// Which ad a request shows and whether it counts, by the slots that hold an ad.
struct RouteCase {
    const char* name;
    AdType request;
    std::vector<const char*> emptyUnits;
    const char* shownUnit;  // nullptr: no ad, paid at once with the house video
    int counted;
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class AdRouting : public AdsTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(AdRouting, RequestsFallBackToTheGeneralAdAndPayOnce) {
    const RouteCase& c = GetParam();
    for (const char* unit : c.emptyUnits) ads::AdNetwork::Script(unit, {.fill = false});
    SeedHouseVideo("0_cachedVidReward.mp4");
    StartAds();
    int grants = 0, extras = 0;
    auto grant = [&] { ++grants; };
    auto extra = [&] { ++extras; };
    if (c.request == AdType::Reward) manager->ShowGoogleRewardAd(grant, {}, extra);
    if (c.request == AdType::SkinReward) manager->ShowSkinGoogleRewardAd(grant, {}, extra);
    if (c.request == AdType::FuelReward) manager->ShowFuelGoogleRewardAd(grant, {}, extra);

    if (c.shownUnit) {
        EXPECT_EQ(grants, 0) << "an ad on screen pays when it is earned";
        ASSERT_EQ(ads::AdNetwork::Shows().size(), 1u);
        EXPECT_EQ(ads::AdNetwork::Shows()[0].unitId, c.shownUnit);
        MainLoop::Step(3);
        EXPECT_FALSE(HouseView()->isShowing());
    } else {
        EXPECT_EQ(grants, 1) << "no ad ready: paid inside the call";
        EXPECT_TRUE(ads::AdNetwork::Shows().empty());
        MainLoop::Step(3);
        EXPECT_TRUE(HouseView()->isShowing()) << "the house video stands in";
    }
    MainLoop::Step(3);
    EXPECT_EQ(grants, 1);
    EXPECT_EQ(events->count, c.counted);
    // The caller's extra action survives only on a skin request; the others count instead.
    EXPECT_EQ(extras, c.request == AdType::SkinReward ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Slots, AdRouting,
    ::testing::Values(RouteCase{"GeneralReady", AdType::Reward, {}, kRewardUnit, 1},
                      RouteCase{"GeneralEmpty", AdType::Reward, {kRewardUnit}, nullptr, 1},
                      RouteCase{"SkinReady", AdType::SkinReward, {}, kSkinUnit, 0},
                      RouteCase{"SkinEmptyGeneralReady", AdType::SkinReward, {kSkinUnit}, kRewardUnit, 0},
                      RouteCase{"SkinAndGeneralEmpty", AdType::SkinReward, {kSkinUnit, kRewardUnit}, nullptr, 0},
                      RouteCase{"FuelReady", AdType::FuelReward, {}, kFuelUnit, 1},
                      RouteCase{"FuelEmptyGeneralReady", AdType::FuelReward, {kFuelUnit}, kRewardUnit, 1},
                      RouteCase{"FuelAndGeneralEmpty", AdType::FuelReward, {kFuelUnit, kRewardUnit}, nullptr, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdFacade, ARequestWhileTheNetworkStartsPaysAtOnceAndItsLoadWaits) {
    ads::AdNetwork::SetInitializationSeconds(2.f);
    SeedHouseVideo("0_cachedVidReward.mp4");
    StartAds();
    int grants = 0;
    manager->ShowGoogleRewardAd([&] { ++grants; });
    EXPECT_EQ(grants, 1);
    EXPECT_EQ(events->count, 1);
    MainLoop::Step(2);
    EXPECT_TRUE(HouseView()->isShowing());
    EXPECT_EQ(ads::AdNetwork::LoadCount(kRewardUnit), 1) << "the general load is asked for";
    MainLoop::RunFor(2.5);
    EXPECT_TRUE(wrapper->rewardedAd && wrapper->rewardedAd->CanShowAd());
    EXPECT_EQ(ads::AdNetwork::LoadCount(kRewardUnit), 1) << "and it waited for the network instead of failing";
}

TEST_F(AdFacade, WithoutAnEventsManagerTheAdStillPays) {
    ads::AdNetwork::Script(kRewardUnit, {.fill = false});
    StartAds(/*withEvents=*/false);
    int grants = 0;
    manager->ShowGoogleRewardAd([&] { ++grants; });
    manager->ShowFuelGoogleRewardAd([&] { ++grants; });
    GlobalData::isTesting = true;
    manager->ShowGoogleRewardAd([&] { ++grants; });
    MainLoop::Step(3);
    EXPECT_EQ(grants, 3);
}

// Three failed loads in a row, then a back-off on real time that no request shortens.
struct BackOffCase {
    const char* name;
    AdType slot;
    const char* unit;
    float seconds;
};

void PrintTo(const BackOffCase& c, std::ostream* os) { *os << c.name; }

class AdBackOff : public AdsTest, public ::testing::WithParamInterface<BackOffCase> {
protected:
    void Request() {
        switch (GetParam().slot) {
            case AdType::Interstitial: return manager->ShowGoogleInterstitialAd();
            case AdType::FuelReward: return manager->ShowFuelGoogleRewardAd([this] { ++grants; });
            default: return manager->ShowGoogleRewardAd([this] { ++grants; });
        }
    }
    int grants = 0;
};

TEST_P(AdBackOff, ThreeFailuresWaitOutTheBreakOnRealTime) {
    const BackOffCase& c = GetParam();
    ads::AdNetwork::Script(c.unit, {.fill = false});
    StartAds();
    // A rewarded slot retries by itself; the interstitial waits for the next request.
    if (c.slot == AdType::Interstitial) {
        for (int i = 0; i < 2; ++i) {
            Request();
            MainLoop::Step(3);
        }
    }
    EXPECT_EQ(ads::AdNetwork::LoadCount(c.unit), 3);
    Request();
    MainLoop::Step(2);
    EXPECT_TRUE(wrapper->IsBackingOff(c.slot));
    EXPECT_EQ(AdFailedEvents(ToString(c.slot), 3), 3);

    game::TimeScaleOwner::Hold(game::TimeScaleOwner::kPause);  // paused: the break still runs out
    MainLoop::RunFor(c.seconds - 1.f);
    // One at a time, as a player asks: a fuel request may show the general ad meanwhile.
    for (int i = 0; i < 3; ++i) {
        Request();
        MainLoop::Step(2);
    }
    EXPECT_EQ(ads::AdNetwork::LoadCount(c.unit), 3) << "no load while the break runs";
    if (c.slot != AdType::Interstitial) {
        EXPECT_EQ(grants, 4) << "a rewarded request still pays";
    }

    MainLoop::RunFor(1.5);
    EXPECT_EQ(ads::AdNetwork::LoadCount(c.unit), c.slot == AdType::Interstitial ? 4 : 6)
        << "one break, then one round of loads";
    EXPECT_EQ(Time::timeScale, 0.f) << "still paused";
}

INSTANTIATE_TEST_SUITE_P(Slots, AdBackOff,
                         ::testing::Values(BackOffCase{"Rewarded", AdType::Reward, kRewardUnit, 60.f},
                                           BackOffCase{"Fuel", AdType::FuelReward, kFuelUnit, 60.f},
                                           BackOffCase{"Interstitial", AdType::Interstitial, kInterstitialUnit, 300.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdFacade, AnAdClosedBeforeItsRewardPaysAndCountsNothing) {
    ads::AdNetwork::Script(kRewardUnit, {.showSeconds = 2.f, .closeBeforeReward = true});
    StartAds();
    int grants = 0;
    manager->ShowGoogleRewardAd([&] { ++grants; });
    MainLoop::Step(2);
    EXPECT_TRUE(FullScreenAdHold::IsHeld());
    EXPECT_EQ(Time::timeScale, 0.f) << "game time stands still behind the ad";
    MainLoop::RunFor(2.5);
    EXPECT_EQ(grants, 0);
    EXPECT_EQ(events->count, 0);
    EXPECT_FALSE(FullScreenAdHold::IsHeld());
    EXPECT_EQ(Time::timeScale, 1.f);
    EXPECT_FALSE(HouseView()->isShowing());
    EXPECT_EQ(wrapper->rewardRetries, 1) << "closed: the counter starts again with the reload";
}

TEST_F(AdFacade, AReadyAdThatFailsToShowStillPaysOnce) {
    ads::AdNetwork::Script(kRewardUnit, {.failToShow = true});
    SeedHouseVideo("0_cachedVidReward.mp4");
    StartAds();
    int grants = 0;
    manager->ShowGoogleRewardAd([&] { ++grants; });
    EXPECT_EQ(grants, 0);
    MainLoop::Step(5);
    EXPECT_EQ(grants, 1);
    EXPECT_EQ(events->count, 1);
    EXPECT_TRUE(HouseView()->isShowing()) << "the house video stands in";
    EXPECT_EQ(AdFailedEvents("Reward", 1), 1);
    MainLoop::Step(5);
    EXPECT_EQ(grants, 1);
}

TEST_F(AdFacade, AnInterstitialHoldsTheGameAndTheBusUntilItCloses) {
    vehicle::VehicleManager::Reset();
    ads::AdNetwork::Script(kInterstitialUnit, {.showSeconds = 1.f});
    StartAds();
    GameObject* go = GameObject::Create("Bus");
    go->AddComponent<Rigidbody>();
    auto* bus = go->AddComponent<vehicle::Vehicle>();
    MainLoop::Step(1);
    ASSERT_EQ(vehicle::VehicleManager::activePlayerVehicle(), bus);
    for (bool controlBefore : {true, false}) {  // false: still locked until the start button
        SCOPED_TRACE(controlBefore);
        bus->canControl = controlBefore;
        manager->ShowGoogleInterstitialAd();
        MainLoop::Step(1);
        EXPECT_EQ(Time::timeScale, 0.f);
        EXPECT_FALSE(bus->canControl);
        MainLoop::RunFor(1.2);
        EXPECT_EQ(Time::timeScale, 1.f);
        EXPECT_EQ(bus->canControl, controlBefore);
    }
    EXPECT_EQ(ads::AdNetwork::LoadCount(kInterstitialUnit), 3) << "each close loads the next one";
    vehicle::VehicleManager::Reset();
}

TEST_F(AdFacade, IPhoneTakesItsOwnUnits) {
    Application::platform = RuntimePlatform::IPhonePlayer;
    StartAds();
    Application::platform = RuntimePlatform::Android;
    EXPECT_EQ(ads::AdNetwork::LoadCount("ios-reward"), 1);
    EXPECT_EQ(ads::AdNetwork::LoadCount("ios-interstitial"), 1);
    EXPECT_EQ(ads::AdNetwork::LoadCount(kRewardUnit), 0);
}

TEST_F(AdFacade, ALaterCopyOfTheAdObjectRemovesItself) {
    StartAds();
    engine::Ref<GameObject> copy = GameObject::Create("Ads");
    copy->AddComponent<AdManager>();
    MainLoop::Step(2);
    EXPECT_EQ(AdManager::instance.get(), manager);
    EXPECT_FALSE(copy) << "destroyed";
}

// The game database holding a balance: the coin read answers it, a merge stores a new one.
class StoredBalance {
public:
    explicit StoredBalance(float coins)
        : coins_(coins), server_([this](const HttpExchange& ex) {
              std::lock_guard lock(mutex_);
              if (ex.method == "PATCH") {
                  coins_ = nlohmann::json::parse(ex.body).at("coins").get<float>();
                  return ServerReply{200, ex.body};
              }
              return ServerReply{200, nlohmann::json(coins_).dump()};
          }) {
        game::BackendController::instance->db->SetRootUrl(server_.base());
        if (!game::Global::zarvoUser) game::Global::zarvoUser = game::ZarvoUser{};
        game::Global::zarvoUser->UID = "u1";
    }
    void Set(float coins) {
        std::lock_guard lock(mutex_);
        coins_ = coins;
    }
    float Get() {
        std::lock_guard lock(mutex_);
        return coins_;
    }

private:
    std::mutex mutex_;
    float coins_;
    LoopbackHttpServer server_;
};

TEST_F(AdFacade, TheCoinButtonPaysOnTheStoredBalanceWhenTheAdEnds) {
    ads::AdNetwork::Script(kRewardUnit, {.showSeconds = 1.f});
    StartAds();
    StoredBalance stored(1200);
    auto* garage = GameObject::Create("Garage")->AddComponent<game::ControllerGarage>();
    garage->coinText = GameObject::Create("Coins")->AddComponent<Text>();
    game::Global::coins = 1200;
    GameObject::Create("CoinButton")->AddComponent<game::WatchAdsGetCoin>()->WatchAds(500);
    MainLoop::Step(2);
    stored.Set(1500);  // a toll paid meanwhile
    game::Global::coins = 9e8f;  // and the device's copy edited
    MainLoop::RunFor(1.5);
    ASSERT_TRUE(PumpUntil([&] { return Debug::ContainsExact("User got some coins"); }));
    EXPECT_FLOAT_EQ(game::Global::coins, 2000.f);
    EXPECT_FLOAT_EQ(stored.Get(), 2000.f);
    EXPECT_EQ(garage->coinText->text, game::CurrencyController::CacualateToShort(2000));
    EXPECT_TRUE(Debug::ContainsExact("User got some coins"));
}

TEST_F(AdFacade, TheTripsDoubleCoinButtonPaysOnceWhenTheAdIsEarned) {
    ads::AdNetwork::Script(kRewardUnit, {.showSeconds = 1.f});
    StartAds();
    StoredBalance stored(1000);
    auto* ui = GameObject::Create("GameUI")->AddComponent<game::GameUIController>();
    game::Global::coins = 1000;
    ui->DoubleCoinAds(150);
    ui->DoubleCoinAds(150);
    MainLoop::Step(2);
    EXPECT_FLOAT_EQ(game::Global::coins, 1000.f) << "not before the ad is watched";
    EXPECT_EQ(ads::AdNetwork::Shows().size(), 1u);
    MainLoop::RunFor(1.5);
    ASSERT_TRUE(PumpUntil([&] { return stored.Get() == 1150.f; }));
    EXPECT_FLOAT_EQ(game::Global::coins, 1150.f);
    EXPECT_EQ(events->count, 1);
}

TEST_F(AdFacade, CustomAdsFollowTheSwitchAtSceneStart) {
    for (bool enabled : {true, false}) {
        game::Global::customAdsEnabled = enabled;
        GameObject* go = GameObject::Create("Promo");
        go->AddComponent<game::CustomAds>();
        MainLoop::Step(1);
        EXPECT_EQ(go->activeSelf(), enabled);
        game::Global::customAdsEnabled = !enabled;
        MainLoop::Step(1);
        EXPECT_EQ(go->activeSelf(), enabled) << "a later change waits for the next scene";
    }
}

}  // namespace
