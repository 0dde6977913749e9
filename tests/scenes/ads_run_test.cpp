/*
 * Loads the startup scene against a server that hands out short video clips and checks that all ad
 * slots fill, that an ad covers the screen and pauses the game, and that a reward is paid only
 * after its clip. The clips are copied to a temporary folder before the server that serves it
 * starts. Each test then resets the static ad state and points the settings at the server before
 * any scene loads.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Engine.h"
#include "engine/ui/UI.h"
#include "game/GameSettings.h"
#include "game/ads/AdManager.h"
#include "game/ads/FullScreenAdHold.h"
#include "game/player/Global.h"
#include "packages/ads/AdNetwork.h"
#include "scenes/StartupScene.h"
#include "tests/support/CloudProcess.h"
#include "tests/support/EngineTest.h"
#include "tests/support/Pump.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A run as scripts/play sets it up: the ad network fills from the house-made clips that the
// cloud's file host serves, and an ad is a full-screen overlay the player can see and close.
class AdsInARun : public citybus::test::EngineTest {
protected:
    static void SetUpTestSuite() {
        files_ = citybus::test::MakeTempDir("ad-files");
        for (const char* clip : {"network_clip_1.mp4", "network_clip_2.mp4", "house_promo.mp4"})
            fs::copy_file(fs::path(CITYBUS_REPO_DATA_DIR) / "ads" / clip, fs::path(files_) / clip);
        cloud_ = std::make_unique<citybus::test::CloudProcess>(nlohmann::json{{"filesDir", files_}});
    }
    static void TearDownTestSuite() {
        cloud_->Kill();
        cloud_.reset();
        // Removed only after the server has stopped serving from it.
        fs::remove_all(files_);
    }
    void SetUp() override {
        EngineTest::SetUp();
        ads::AdNetwork::Reset();
        game::FullScreenAdHold::Reset();
        const std::string files = cloud_->BaseUrl() + "/files/";
        // The order counts: the test below expects the second clip of this list in the first
        // full-screen ad.
        game::GameSettings::Set("adNetworkClipUrls", files + "network_clip_2.mp4," + files + "network_clip_1.mp4");
        game::GameSettings::Set("houseAdVideoUrl", files + "house_promo.mp4");
        game::GameSettings::Set("gameDatabaseUrl", cloud_->BaseUrl() + "?ns=citybus");
        game::GameSettings::Set("analyticsEndpointUrl", cloud_->BaseUrl() + "/mp/collect");
        scenes::RegisterScenes();
    }
    void TearDown() override {
        ads::AdNetwork::Reset();
        game::GameSettings::Reload();
        EngineTest::TearDown();
    }
    // Looks for a visible child of the overlay, which is a root object. A null result covers both
    // no overlay and a hidden child, so the tests use it as not on screen.
    static GameObject* Overlay(const std::string& child) {
        for (GameObject* go : World::Get().AllGameObjects(false))
            if (go->name == "AdNetworkOverlay" && !go->transform()->parent())
                for (Transform* t : go->transform()->children())
                    if (t->gameObject()->name == child && t->gameObject()->activeInHierarchy()) return t->gameObject();
        return nullptr;
    }

    static inline std::string files_;
    static inline std::unique_ptr<citybus::test::CloudProcess> cloud_;
};

TEST_F(AdsInARun, TheStartupSceneFillsEverySlotAndShowsTheClipsFullScreen) {
    SceneManager::LoadScene(0);
    // The clips come over real HTTP, so the loop is pumped until they arrive rather than stepped a
    // fixed number of frames.
    ASSERT_TRUE(citybus::test::PumpUntil([] {
        // The manager only appears while the scene starts, so the first polls may find none.
        auto* w = game::AdManager::instance ? game::AdManager::instance->googleAdManager.get() : nullptr;
        return w && w->rewardedAd && w->skinRewardedAd && w->fuelRewardedAd && w->interstitialAd;
    }));
    // One load for each of the four slots, with none repeated.
    EXPECT_EQ(ads::AdNetwork::TotalLoads(), 4);
    EXPECT_TRUE(fs::exists(fs::path(Application::persistentDataPath()) / "AdNetworkCache" / "network_clip_2.mp4"));

    game::AdManager::instance->ShowGoogleInterstitialAd();
    MainLoop::Step(2);
    ASSERT_TRUE(Overlay("AdLabel"));
    EXPECT_EQ(Overlay("AdLabel")->GetComponent<Text>()->text, "Ad: network_clip_1");
    EXPECT_EQ(Time::timeScale, 0.f);
    // Just past the 5 s of the clip. Game time is stopped at this point, so the wait for the close
    // button cannot depend on it.
    MainLoop::RunFor(5.2);
    ASSERT_TRUE(Overlay("CloseAdButton"));
    EXPECT_TRUE(Overlay("CloseAdButton")->GetComponent<Button>()->Click());
    MainLoop::Step(2);
    EXPECT_FALSE(Overlay("AdLabel"));
    EXPECT_EQ(Time::timeScale, 1.f);

    game::Global::coins = 100;
    bool paid = false;
    game::AdManager::instance->ShowGoogleRewardAd([&] { paid = true; });
    MainLoop::RunFor(4.0);
    EXPECT_FALSE(paid) << "the 5 s clip is still on";
    // Brings the total to 5.5 s, past the end of the clip.
    MainLoop::RunFor(1.5);
    EXPECT_TRUE(paid);
    // Unlike the ad before, this one goes away without a click.
    EXPECT_FALSE(Overlay("AdLabel"));
}

}  // namespace
