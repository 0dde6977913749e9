#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Engine.h"
#include "engine/ui/UI.h"
#include "packages/ads/AdNetwork.h"
#include "tests/support/TestServer.h"
#include "tests/support/EngineTest.h"

using namespace engine;
using namespace ads;
namespace fs = std::filesystem;

namespace {

std::string Clip(const std::string& name) {
    std::ifstream in(std::string(CITYBUS_REPO_DATA_DIR) + "/ads/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Loaded {
    bool done = false;
    std::shared_ptr<RewardedAd> rewarded;
    std::shared_ptr<InterstitialAd> interstitial;
    std::optional<AdError> error;
};

class AdNetworkTest : public citybus::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AdNetwork::Reset();
    }
    void TearDown() override {
        AdNetwork::Reset();
        EngineTest::TearDown();
    }
    void Init() {
        bool ready = false;
        AdNetwork::Initialize([&](const InitializationStatus&) { ready = true; });
        EXPECT_FALSE(ready) << "completions never run inside the call";
        MainLoop::Step(2);
        ASSERT_TRUE(ready);
    }
    Loaded LoadRewarded(const std::string& unit, double limit = 10) {
        auto out = std::make_shared<Loaded>();
        RewardedAd::Load(unit, {}, [out](std::shared_ptr<RewardedAd> ad, std::optional<AdError> e) {
            out->done = true;
            out->rewarded = ad;
            out->error = e;
        });
        citybus::test::PumpUntil([out] { return out->done; }, limit);
        return *out;
    }
    Loaded LoadInterstitial(const std::string& unit) {
        auto out = std::make_shared<Loaded>();
        InterstitialAd::Load(unit, {}, [out](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> e) {
            out->done = true;
            out->interstitial = ad;
            out->error = e;
        });
        citybus::test::PumpUntil([out] { return out->done; }, 10);
        return *out;
    }
};

TEST_F(AdNetworkTest, ScriptedUnitsFillFailAndTimeOnRealTime) {
    AdNetwork::UseScript();
    EXPECT_TRUE(LoadRewarded("u").error) << "nothing loads before initialisation";
    Init();
    AdNetwork::Script("late", {.loadSeconds = 2.f});
    AdNetwork::Script("empty", {.fill = false});
    Time::timeScale = 0.f;
    auto late = std::make_shared<Loaded>();
    RewardedAd::Load("late", {}, [late](auto ad, auto) { late->rewarded = ad; });
    MainLoop::RunFor(1.5);
    EXPECT_FALSE(late->rewarded);
    MainLoop::RunFor(1.0);
    ASSERT_TRUE(late->rewarded) << "load delays run while the game is paused";
    EXPECT_TRUE(late->rewarded->CanShowAd());

    Loaded empty = LoadRewarded("empty");
    EXPECT_FALSE(empty.rewarded);
    ASSERT_TRUE(empty.error);
    EXPECT_EQ(empty.error->code, kErrorNoFill);
    EXPECT_EQ(AdNetwork::LoadCount("late"), 1);
    EXPECT_EQ(AdNetwork::LoadCount("empty"), 1);
}

TEST_F(AdNetworkTest, AShownAdEarnsClosesAndCannotShowAgain) {
    AdNetwork::UseScript();
    Init();
    AdNetwork::Script("early", {.showSeconds = 1.f, .closeBeforeReward = true});
    AdNetwork::Script("broken", {.failToShow = true});
    struct Case {
        const char* unit;
        bool earned, closed, failed;
    };
    for (Case c : {Case{"plain", true, true, false}, Case{"early", false, true, false}, Case{"broken", false, false, true}}) {
        SCOPED_TRACE(c.unit);
        auto ad = LoadRewarded(c.unit).rewarded;
        ASSERT_TRUE(ad);
        bool earned = false, closed = false, failed = false;
        ad->closed += [&] { closed = true; };
        ad->failedToShow += [&](const AdError&) { failed = true; };
        ad->Show([&](const Reward&) {
            earned = true;
            EXPECT_FALSE(closed) << "the reward comes before the close";
        });
        EXPECT_FALSE(ad->CanShowAd());
        MainLoop::RunFor(1.2);
        EXPECT_EQ(earned, c.earned);
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(failed, c.failed);
        EXPECT_FALSE(AdNetwork::Showing());
    }
    auto once = LoadRewarded("plain").rewarded;
    once->Show(nullptr);
    MainLoop::Step(2);
    AdError second{};
    once->failedToShow += [&](const AdError& e) { second = e; };
    once->Show(nullptr);
    MainLoop::Step(2);
    EXPECT_EQ(second.code, kErrorNotReady);
}

// The inventory: house-made clips from a file host, shown on a full-screen overlay.
class AdInventoryTest : public AdNetworkTest {
protected:
    void SetUp() override {
        AdNetworkTest::SetUp();
        server = std::make_unique<citybus::test::LoopbackHttpServer>([](const citybus::test::HttpExchange& ex) {
            if (ex.target == "/files/clip.mp4") return citybus::test::ServerReply{200, Clip("network_clip_3.mp4")};
            if (ex.target == "/files/long.mp4") return citybus::test::ServerReply{200, Clip("network_clip_1.mp4")};
            if (ex.target == "/files/junk.mp4") return citybus::test::ServerReply{200, "<html>not a video</html>"};
            return citybus::test::ServerReply{404, "{\"error\": \"Not found\"}"};
        });
        cache = fs::path(dataDir) / "ad-cache";
    }
    void UseClips(std::vector<std::string> names) {
        for (auto& n : names) n = server->base() + "/files/" + n;
        AdNetwork::UseInventory(names, cache.string());
        Init();
    }
    static GameObject* OverlayObject(const std::string& child = "") {
        for (GameObject* go : World::Get().AllGameObjects(false))
            if (go->name == "AdNetworkOverlay" && !go->transform()->parent()) {
                if (child.empty()) return go;
                for (Transform* t : go->transform()->children())
                    if (t->gameObject()->name == child) return t->gameObject()->activeInHierarchy() ? t->gameObject() : nullptr;
            }
        return nullptr;
    }
    std::unique_ptr<citybus::test::LoopbackHttpServer> server;
    fs::path cache;
};

TEST_F(AdInventoryTest, ARewardedClipPaysAtItsEndAndForfeitsWhenClosedEarly) {
    UseClips({"clip.mp4"});
    for (bool closeEarly : {false, true}) {
        SCOPED_TRACE(closeEarly ? "closed early" : "watched");
        Loaded loaded = LoadRewarded("unit");
        ASSERT_TRUE(loaded.rewarded) << (loaded.error ? loaded.error->message : "");
        bool earned = false, closed = false;
        loaded.rewarded->closed += [&] { closed = true; };
        loaded.rewarded->Show([&](const Reward&) { earned = true; });
        MainLoop::Step(3);
        ASSERT_TRUE(OverlayObject());
        EXPECT_TRUE(OverlayObject("CloseAdButton")) << "a rewarded ad may be left at any time";
        EXPECT_EQ(OverlayObject("AdLabel")->GetComponent<Text>()->text, "Rewarded ad: clip");
        EXPECT_GT(OverlayObject()->GetComponent<Canvas>()->sortingOrder, 1000);
        if (closeEarly) {
            EXPECT_TRUE(OverlayObject("CloseAdButton")->GetComponent<Button>()->Click());
        } else {
            MainLoop::RunFor(3.5);
            EXPECT_FALSE(earned) << "the 4 s clip is still running";
            MainLoop::RunFor(1.0);
        }
        MainLoop::Step(3);
        EXPECT_EQ(earned, !closeEarly);
        EXPECT_TRUE(closed);
        EXPECT_FALSE(OverlayObject());
    }
    EXPECT_EQ(server->Requests().size(), 1u) << "the second load plays the cached copy";
}

TEST_F(AdInventoryTest, AnInterstitialCanBeClosedOnlyAfterItsFirstSeconds) {
    UseClips({"long.mp4"});
    auto ad = LoadInterstitial("unit").interstitial;
    ASSERT_TRUE(ad);
    bool closed = false;
    ad->closed += [&] { closed = true; };
    ad->Show();
    MainLoop::RunFor(2.0);
    EXPECT_FALSE(OverlayObject("CloseAdButton"));
    EXPECT_FALSE(ad->Close());
    MainLoop::RunFor(3.2);
    ASSERT_TRUE(OverlayObject("CloseAdButton"));
    EXPECT_TRUE(OverlayObject("CloseAdButton")->GetComponent<Button>()->Click());
    MainLoop::Step(2);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(OverlayObject());
}

TEST_F(AdInventoryTest, UnservableClipsAreLoadErrors) {
    struct Case {
        const char* name;
        std::vector<std::string> clips;
        int code;
    };
    const Case cases[] = {
        {"empty inventory", {}, kErrorNoFill},
        {"not found", {"missing.mp4"}, kErrorNoFill},
        {"not a video", {"junk.mp4"}, kErrorInternal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseClips(c.clips);
        Loaded loaded = LoadRewarded("unit");
        ASSERT_TRUE(loaded.done);
        EXPECT_FALSE(loaded.rewarded);
        ASSERT_TRUE(loaded.error);
        EXPECT_EQ(loaded.error->code, c.code);
        EXPECT_FALSE(fs::exists(cache / "junk.mp4")) << "nothing unplayable stays in the cache";
    }
    AdNetwork::UseInventory({"http://127.0.0.1:" + std::to_string(citybus::test::UnusedLoopbackPort()) + "/c.mp4"},
                            cache.string());
    Loaded offline = LoadRewarded("unit");
    ASSERT_TRUE(offline.error);
    EXPECT_EQ(offline.error->code, kErrorNetwork);
}

}  // namespace
