// The ads a career drive meets, through the real ad object of the start-up scene.
#include <gtest/gtest.h>

#include "game/ads/AdManager.h"
#include "game/driving/SceneLoader.h"
#include "packages/ads/AdNetwork.h"
#include "packages/vehicle/Vehicle.h"
#include "tests/scenes/drive_fixture.h"

using namespace engine;

namespace {

class DriveAds : public citybus::test::DriveTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        DriveTest::SetUp();
        ads::AdNetwork::Reset();
    }
    void TearDown() override {
        ads::AdNetwork::Reset();
        DriveTest::TearDown();
    }
};

TEST_P(DriveAds, TheSpawnShowsAnInterstitialUnlessThePlayerHasTheSeasonPass) {
    const bool seasonPass = GetParam();
    SceneManager::LoadScene("Login");
    MainLoop::Step(3);
    ASSERT_TRUE(game::AdManager::instance);
    // The run's inventory is empty here; the network now fills from a script instead.
    ads::AdNetwork::UseScript();
    ads::AdNetwork::Script("citybus-android-interstitial", {.showSeconds = 1.f});
    game::AdManager::instance->googleAdManager->CreateAndLoadInterstitialAd();
    MainLoop::Step(2);
    ASSERT_TRUE(game::AdManager::instance->googleAdManager->interstitialAd);

    game::Global::hasSeasonPass = seasonPass;
    PlayerPrefs::SetString("bs", "bus5");
    const game::Route& route = Select(6, 1);
    GameObject::Create("MenuLoader")->AddComponent<game::SceneLoader>()->LoadTargetedScene(route.motherSceneName, nullptr,
                                                                                        nullptr, nullptr);
    ASSERT_TRUE(MainLoop::RunUntil([] { return vehicle::VehicleManager::activePlayerVehicle() != nullptr; }, 120));
    const bool shown = MainLoop::RunUntil([] { return !ads::AdNetwork::Shows().empty(); }, 10);
    EXPECT_EQ(shown, !seasonPass);
    if (shown) {
        EXPECT_EQ(ads::AdNetwork::Shows()[0].format, ads::AdFormat::Interstitial);
        EXPECT_FALSE(vehicle::VehicleManager::activePlayerVehicle()->canControl);
        EXPECT_EQ(Time::timeScale, 0.f);
        MainLoop::RunFor(1.5);
        EXPECT_FALSE(ads::AdNetwork::Showing());
        EXPECT_EQ(Time::timeScale, 1.f);
    }
}

INSTANTIATE_TEST_SUITE_P(SeasonPass, DriveAds, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Holder" : "Player"; });

}  // namespace
