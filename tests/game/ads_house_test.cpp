/*
 * Drives the house-ad controller against a running file host and compares the files and state it
 * leaves under the persistent data path. One server process and one served directory last for the
 * whole suite; a test changes what is offered by rewriting promo.mp4 and where the controller
 * looks through the houseAdVideoUrl setting. Downloads finish in later frames, so the tests pump
 * frames until a log line or a file shows up before they check. Several tests write Ad_Data.uwu
 * themselves first, to see how a Backend takes up stored slots and counts.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/game/ads_support.h"
#include "tests/support/CloudProcess.h"
#include "tests/support/CloudSession.h"

using namespace engine;
using namespace citybus::test;
using game::FullScreenAdHold;
using game::houseads::Backend;
using game::houseads::Root;
namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

fs::path DataPath(const std::string& name) { return fs::path(Application::persistentDataPath()) / name; }

// The house-ad controller against a real citybus-cloud file host.
class HouseAds : public AdsTest {
protected:
    static void SetUpTestSuite() {
        // The directory is made first because its path is part of the configuration the process is
        // started with.
        files_ = MakeTempDir("house-files");
        cloud_ = std::make_unique<CloudProcess>(nlohmann::json{{"filesDir", files_}});
    }
    static void TearDownTestSuite() {
        // The process ends before the directory goes, so nothing is still serving from it when it
        // is removed.
        cloud_->Kill();
        cloud_.reset();
        fs::remove_all(files_);
    }
    void SetUp() override {
        AdsTest::SetUp();
        // The served directory outlives each test, so promo.mp4 is written anew in case an earlier
        // test replaced it. The URL has to be set after AdsTest::SetUp, which points the same
        // setting at an unused port.
        Serve("promo.mp4", Slurp(RepoClip("house_promo.mp4")));
        UseVideo("promo.mp4");
    }
    static void Serve(const std::string& name, const std::string& bytes) {
        // Opening truncates what was there, and the temporary stream closes at the end of the
        // statement, so the bytes are complete before a request can follow.
        std::ofstream(fs::path(files_) / name, std::ios::binary) << bytes;
    }
    static void UseVideo(const std::string& name) {
        game::GameSettings::Set("houseAdVideoUrl", cloud_->BaseUrl() + "/files/" + name);
    }
    // One download of the kind, waited for.
    bool Download(Backend::AdType kind, const std::string& expectedLog) {
        // The log may already hold the same line from an earlier download, so only a rise in the
        // count shows that this one finished: with two lines present, the wait ends at the third.
        const auto before = CountLog(expectedLog);
        kind == Backend::AdType::Rewarded ? Root::self->LoadRewardedAd() : Root::self->LoadInterstitialAd();
        return PumpUntil([&] { return CountLog(expectedLog) > before; }, 10);
    }
    static int CountLog(const std::string& text) {
        int n = 0;
        // The whole text must match; each comparison adds 0 or 1.
        for (const auto& l : Debug::Lines()) n += l.text == text;
        return n;
    }
    // Reads the file again on each call, so it shows what a Backend has written rather than what
    // it holds in memory. Text that is not JSON makes the parse throw, which fails the test.
    nlohmann::json State() { return nlohmann::json::parse(Slurp(DataPath("Ad_Data.uwu"))); }

    static inline std::string files_;
    static inline std::unique_ptr<CloudProcess> cloud_;
};

TEST_F(HouseAds, DownloadsFillTheThreeSlotsThenOverwriteTheThird) {
    StartHouse();
    const std::string promo = Slurp(RepoClip("house_promo.mp4"));
    // Each download is waited for before the next starts, so the slots fill one after another and
    // none is left empty for the fourth.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Download(Backend::AdType::Rewarded, "Reward ad loaded"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Slurp(DataPath(std::to_string(i) + "_cachedVidReward.mp4")), promo);

    // New bytes under the same URL tell the fourth download from the first three: slots 0 and 1
    // must keep the old clip and slot 2 must hold the new one.
    const std::string other = Slurp(RepoClip("network_clip_1.mp4"));
    Serve("promo.mp4", other);
    ASSERT_TRUE(Download(Backend::AdType::Rewarded, "Reward ad loaded"));
    EXPECT_EQ(Slurp(DataPath("0_cachedVidReward.mp4")), promo);
    EXPECT_EQ(Slurp(DataPath("1_cachedVidReward.mp4")), promo);
    EXPECT_EQ(Slurp(DataPath("2_cachedVidReward.mp4")), other);

    // The interstitial slots fill on their own: slot 0 of that kind is still empty although the
    // rewarded ones are full.
    ASSERT_TRUE(Download(Backend::AdType::Interstitial, "Interstatial ad downloaded"));
    EXPECT_EQ(Slurp(DataPath("0_cachedVidInterstatial.mp4")), other);
    EXPECT_TRUE(Root::self->backend->IsReadyInterstatial());
}

TEST_F(HouseAds, StartsAreCountedAcrossRunsAndThe31stReplacesTheVideo) {
    Root* root = StartHouse();
    // Two downloads, not three, leave slot 2 without a file; the last check of this test depends
    // on that gap.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(Download(Backend::AdType::Rewarded, "Reward ad loaded"));
    for (int i = 0; i < 30; ++i) root->backend->IncreaseAdWatchCount(Backend::AdType::Rewarded);

    nlohmann::json state = State();
    // A newline and four spaces before the key can only come from indented output, which a parsed
    // comparison would not notice.
    EXPECT_NE(Slurp(DataPath("Ad_Data.uwu")).find("\n    \"banner\""), std::string::npos) << "written indented";
    ASSERT_EQ(state["rewarded"].size(), 3u);
    EXPECT_EQ(state["rewarded"][0]["adType"], 2);
    EXPECT_EQ(state["rewarded"][0]["path"], DataPath("0_cachedVidReward.mp4").string());
    EXPECT_EQ(state["rewarded"][0]["watchCount"], 30);
    EXPECT_EQ(state["interstitial"][1]["path"], DataPath("1_cachedVidInterstatial.mp4").string());

    // A new run reads the counts back.
    GameObject* again = GameObject::Create("Again");
    // A second Backend starts from the file the first one saved, which stands in for a restart of
    // the game.
    auto* backend = again->AddComponent<Backend>();
    backend->Initialize();
    EXPECT_EQ(backend->data.rewarded[0].watchCount, 30);

    const auto before = CountLog("Reward ad loaded");
    // Slot 0 stands at 30, so this start wears it out: its file is deleted and its entry moves to
    // the back with a count of 0. The order becomes 1, 2, 0, and slot 1, now in front, takes the
    // start and counts 1.
    backend->IncreaseAdWatchCount(Backend::AdType::Rewarded);
    EXPECT_FALSE(fs::exists(DataPath("0_cachedVidReward.mp4"))) << "the worn-out video is deleted";
    EXPECT_EQ(backend->GetPathRewarded(), DataPath("1_cachedVidReward.mp4").string());
    EXPECT_EQ(backend->data.rewarded[0].watchCount, 1);
    EXPECT_EQ(backend->data.rewarded[2].path, DataPath("0_cachedVidReward.mp4").string());
    EXPECT_EQ(backend->data.rewarded[2].watchCount, 0);
    ASSERT_TRUE(PumpUntil([&] { return CountLog("Reward ad loaded") > before; }, 10));
    EXPECT_TRUE(fs::exists(DataPath("2_cachedVidReward.mp4")) && !fs::exists(DataPath("0_cachedVidReward.mp4")))
        << "the fresh download fills the first slot without a file";
}

// A state file that does not hold three slots of each kind, each naming one of its kind's own
// slot files once, is replaced by the default state.
TEST_F(HouseAds, AnUnreadableStateFileIsReplacedByTheDefault) {
    // The texts fail at different depths: broken syntax, missing keys, arrays with too few
    // entries, and values that are not arrays.
    const char* bad[] = {
        "{ not json",
        "{}",
        R"({"banner": [], "interstitial": [], "rewarded": []})",
        R"({"banner": 3, "interstitial": null, "rewarded": "x"})",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        std::ofstream(DataPath("Ad_Data.uwu")) << text;
        GameObject* go = GameObject::Create("Backend");
        auto* backend = go->AddComponent<Backend>();
        backend->Initialize();
        ASSERT_EQ(backend->data.rewarded.size(), 3u);
        EXPECT_EQ(backend->data.rewarded[0].path, DataPath("0_cachedVidReward.mp4").string());
        nlohmann::json state = State();
        EXPECT_EQ(state["rewarded"].size(), 3u) << "rewritten";
        EXPECT_EQ(state["rewarded"][2]["watchCount"], 0);
        EXPECT_EQ(state["banner"][1]["adType"], 0);
        Object::Destroy(go);
        MainLoop::Step(1);
    }
}

// The stored paths carry proper slot names but lie in another directory. The counts must survive
// the load, while deletes and downloads stay within the persistent data path.
TEST_F(HouseAds, StoredPathsCannotSendADeleteOrAWriteElsewhere) {
    const fs::path outside = MakeTempDir("outside");
    std::ofstream(outside / "0_cachedVidReward.mp4") << "keep me";
    std::ofstream(outside / "victim.txt") << "keep me";
    nlohmann::json state;
    for (const char* kind : {"banner", "interstitial", "rewarded"}) state[kind] = nlohmann::json::array();
    const char* names[] = {"cachedImageBanner.png", "cachedVidInterstatial.mp4", "cachedVidReward.mp4"};
    const char* kinds[] = {"banner", "interstitial", "rewarded"};
    // The index k serves as adType and picks the kind and its file name, so 2 is rewarded. Just
    // the first rewarded entry gets 30, one start short of being replaced.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i)
            state[kinds[k]].push_back({{"adType", k},
                                       {"path", (outside / (std::to_string(i) + "_" + names[k])).string()},
                                       {"watchCount", k == 2 && i == 0 ? 30 : 0}});
    std::ofstream(DataPath("Ad_Data.uwu")) << state.dump(4);
    // A file of the same name in the data directory shows which of the two the delete reaches.
    std::ofstream(DataPath("0_cachedVidReward.mp4")) << "worn out";

    Root* root = StartHouse();
    EXPECT_EQ(root->backend->data.rewarded[0].watchCount, 30) << "the counts are kept";
    root->backend->IncreaseAdWatchCount(Backend::AdType::Rewarded);
    EXPECT_EQ(Slurp(outside / "0_cachedVidReward.mp4"), "keep me");
    EXPECT_FALSE(fs::exists(DataPath("0_cachedVidReward.mp4")));
    // After the rotation the order is 1, 2, 0 and none of these has a file, so the download lands
    // in slot 1.
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(DataPath("1_cachedVidReward.mp4")); }, 10));
    EXPECT_FALSE(fs::exists(outside / "1_cachedVidReward.mp4"));

    // A path naming a file of another kind, or the same slot twice, is refused as a whole.
    state["rewarded"][1]["path"] = "/tmp/victim.txt";
    std::ofstream(DataPath("Ad_Data.uwu")) << state.dump(4);
    root->backend->LoadJsonData();
    EXPECT_EQ(root->backend->data.rewarded[0].path, DataPath("0_cachedVidReward.mp4").string());
    EXPECT_EQ(root->backend->data.rewarded[0].watchCount, 0);
    fs::remove_all(outside);
}

TEST_F(HouseAds, AFailedDownloadWritesNothing) {
    struct Case {
        const char* name;
        std::string url;
    };
    // One case gets an error reply from a live server, the other gets no connection at all.
    const Case cases[] = {
        {"not found", cloud_->BaseUrl() + "/files/missing.mp4"},
        {"no network", "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/files/promo.mp4"},
    };
    StartHouse();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game::GameSettings::Set("houseAdVideoUrl", c.url);
        Root::self->LoadRewardedAd();
        Root::self->LoadInterstitialAd();
        // The condition never holds, so this pumps for the full second and gives a wrongly written
        // file time to appear.
        PumpUntil([] { return false; }, 1.0);
        for (int i = 0; i < 3; ++i)
            for (const char* name : {"_cachedVidReward.mp4", "_cachedVidInterstatial.mp4"})
                EXPECT_FALSE(fs::exists(DataPath(std::to_string(i) + name))) << i << name;
    }
}

TEST_F(HouseAds, WithABuiltInClipNothingIsDownloadedAndBothKindsPlayIt) {
    auto clip = std::make_shared<VideoClip>();
    clip->length = 4;
    // StartHouse is not used here, because it would initialise the controller before the clip
    // could be set.
    Root* root = Root::Self();
    root->SetClip(clip);
    root->Initialize();
    MainLoop::Step(8);
    root->LoadRewardedAd();
    PumpUntil([] { return false; }, 0.5);
    EXPECT_FALSE(fs::exists(DataPath("0_cachedVidReward.mp4")));
    EXPECT_TRUE(root->ShowRewardedAd());
    MainLoop::Step(2);
    EXPECT_TRUE(root->view->isShowing());
    // A rewarded ad was asked for, yet the start is counted on the first interstitial slot.
    EXPECT_EQ(root->backend->data.interstitial[0].watchCount, 1) << "the clip counts as skippable";
    // The clip lasts 4 s, so a button at about 3.2 s follows the skippable rule and not the wait
    // for the video's end.
    MainLoop::RunFor(3.2);
    EXPECT_TRUE(root->view->closeButtonShown()) << "a clip can be closed after 3 s";
}

}  // namespace
