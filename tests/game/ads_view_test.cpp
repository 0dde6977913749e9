/*
 * Checks the house-ad overlay from the outside: where it sits among canvases, when its close
 * button appears, and what happens when a video stalls or cannot be decoded. The tests seed slot
 * files first and then start the controller, so no download is needed. Showing an ad stops the
 * game's time scale and takes the full-screen hold; closing or failing has to give both back, and
 * the tests look at these shared states as well as at the panel.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tests/game/ads_support.h"

using namespace engine;
using namespace citybus::test;
using game::FullScreenAdHold;
using game::houseads::Backend;
using game::houseads::Root;
namespace fs = std::filesystem;

namespace {

class HouseOverlay : public AdsTest {};

TEST_F(HouseOverlay, TheOverlaySitsAboveTheSceneOrRefusesForGoodAtTheLimit) {
    struct Case {
        int sceneOrder;
        bool ready;
    };
    // The overlay takes the highest order in the scene plus one, so 120 gives 121. At 32767, the
    // largest signed 16-bit value, there is no room above and the overlay stays uninitialised.
    for (Case c : {Case{120, true}, Case{32767, false}}) {
        SCOPED_TRACE(c.sceneOrder);
        MainLoop::Reset();
        // The static pointer would otherwise still name the previous case's controller after the
        // loop is reset.
        Root::self = nullptr;
        GameObject::Create("Hud")->AddComponent<Canvas>()->sortingOrder = c.sceneOrder;
        SeedHouseVideo("0_cachedVidReward.mp4");
        Root* root = StartHouse();
        EXPECT_EQ(root->view->isInitialized, c.ready);
        EXPECT_EQ(root->ShowRewardedAd(), c.ready);
        if (c.ready) {
            EXPECT_EQ(root->view->canvas->sortingOrder, 121);
            EXPECT_TRUE(root->view->isShowing());
        } else {
            EXPECT_TRUE(Debug::Contains("There is a canvas that has a sorthng layer set to the max value"));
            EXPECT_TRUE(Debug::ContainsExact("SDK not initialized"));
            EXPECT_FALSE(FullScreenAdHold::IsHeld());
        }
    }
}

// The close button: a rewarded file video only at its end, a skippable one after 3 s of real
// time, while the game stands still behind it.
struct CloseCase {
    const char* name;
    Backend::AdType kind;
    const char* slotFile;
    double hiddenAt;  // seconds after the start: no close button yet
    double shownAt;
};

// GoogleTest finds this by argument lookup and prints the case name in failures instead of the raw
// bytes of the struct.
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class HouseClose : public HouseOverlay, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(HouseClose, TheCloseButtonComesWhenTheFormatAllows) {
    const CloseCase& c = GetParam();
    SeedHouseVideo(c.slotFile);  // a 5 s video
    Root* root = StartHouse();
    c.kind == Backend::AdType::Rewarded ? root->ShowRewardedAd() : root->ShowInterstitialAd();
    MainLoop::Step(1);
    EXPECT_EQ(Time::timeScale, 0.f);
    MainLoop::RunFor(c.hiddenAt);
    EXPECT_TRUE(root->view->isShowing());
    EXPECT_FALSE(root->view->closeButtonShown());
    // Runs just the remainder: for the rewarded case 5.3 - 4.5 = 0.8 s, which crosses the end of
    // the 5 s video. The interstitial case goes from 2.8 to 3.2 s and crosses the 3 s mark.
    MainLoop::RunFor(c.shownAt - c.hiddenAt);
    ASSERT_TRUE(root->view->closeButtonShown());
    EXPECT_TRUE(root->view->isShowing()) << "the panel stays until closed";
    EXPECT_TRUE(root->view->closeBtn->Click());
    EXPECT_FALSE(root->view->isShowing());
    EXPECT_EQ(Time::timeScale, 1.f);
    const auto& slots = c.kind == Backend::AdType::Rewarded ? root->backend->data.rewarded : root->backend->data.interstitial;
    EXPECT_EQ(slots[0].watchCount, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HouseClose,
    ::testing::Values(CloseCase{"Rewarded", Backend::AdType::Rewarded, "0_cachedVidReward.mp4", 4.5, 5.3},
                      CloseCase{"Interstitial", Backend::AdType::Interstitial, "0_cachedVidInterstatial.mp4", 2.8, 3.2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HouseOverlay, AStalledRewardedVideoCanStillBeClosed) {
    SeedHouseVideo("0_cachedVidReward.mp4");
    Root* root = StartHouse();
    root->ShowRewardedAd();
    MainLoop::Step(3);
    root->view->player->Pause();  // the decoder stops delivering frames
    // The button is due at 5 s of video plus 5 s of grace, about 10 s after the start. At 9 s it
    // must be absent, and at 10.5 s present.
    MainLoop::RunFor(9.0);
    EXPECT_FALSE(root->view->closeButtonShown());
    MainLoop::RunFor(1.5);
    ASSERT_TRUE(root->view->closeButtonShown()) << "5 s past the video's end";
    root->view->closeBtn->Click();
    EXPECT_FALSE(FullScreenAdHold::IsHeld());
}

TEST_F(HouseOverlay, AFileThatWillNotPlayHidesTheOverlayAndIsRotatedOut) {
    // The file exists under a slot name, so it is picked for showing and fails only when the
    // player opens it.
    std::ofstream(fs::path(Application::persistentDataPath()) / "0_cachedVidReward.mp4") << "<html>gateway</html>";
    SeedHouseVideo("1_cachedVidReward.mp4");
    Root* root = StartHouse();
    root->ShowRewardedAd();
    MainLoop::Step(3);
    EXPECT_FALSE(root->view->isShowing());
    EXPECT_FALSE(FullScreenAdHold::IsHeld());
    EXPECT_EQ(Time::timeScale, 1.f);
    EXPECT_TRUE(Debug::Contains("Could not play the ad. Error: "));
    EXPECT_FALSE(fs::exists(fs::path(Application::persistentDataPath()) / "0_cachedVidReward.mp4"));
    EXPECT_EQ(fs::path(root->backend->GetPathRewarded()).filename(), "1_cachedVidReward.mp4");

    // The bad slot has been rotated away, so the same call now reaches slot 1.
    root->ShowRewardedAd();
    MainLoop::Step(3);
    EXPECT_TRUE(root->view->isShowing()) << "the next video plays";
}

}  // namespace
