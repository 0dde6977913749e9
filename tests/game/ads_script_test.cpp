#include <gtest/gtest.h>

#include <sstream>

#include "engine/ui/EventSystem.h"
#include "game/ads/AdScriptCommands.h"
#include "game/headless/InputScript.h"
#include "tests/game/ads_support.h"

using namespace engine;
using namespace citybus::test;

namespace {

// The headless player meets the ads of a trip: each is printed, and closed as a player would.
class AdScript : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();  // takes the taps on close buttons
        game::RegisterAdScriptCommands(out);
    }
    void TearDown() override {
        ads::AdNetwork::SetShowListener(nullptr);
        game::houseads::View::panelListener = nullptr;
        AdsTest::TearDown();
    }
    bool Play(const std::string& text) {
        game::InputScript script(out);
        script.Load(text);
        return script.Run();
    }
    std::ostringstream out;
};

TEST_F(AdScript, CloseAdWaitsForTheAdAndClosesItOnceAllowed) {
    ads::AdNetwork::Script(kInterstitialUnit, {.fill = false});
    ads::AdNetwork::Script(kRewardUnit, {.showSeconds = 2.f});
    SeedHouseVideo("0_cachedVidInterstatial.mp4");
    StartAds();
    int grants = 0;
    manager->ShowGoogleInterstitialAd();  // no network ad: the house video
    ASSERT_TRUE(Play("close-ad 5\n")) << out.str();
    EXPECT_FALSE(HouseView()->isShowing());
    EXPECT_EQ(Time::timeScale, 1.f);

    manager->ShowGoogleRewardAd([&] { ++grants; });
    ASSERT_TRUE(Play("close-ad 5\n")) << out.str();
    EXPECT_EQ(grants, 1) << "a rewarded ad is watched to its end";

    const std::string transcript = out.str();
    EXPECT_NE(transcript.find("house ad shown: interstitial video"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("house ad closed: interstitial video"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("ad shown: rewarded (unit unit-reward)"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("ad closed: rewarded (unit unit-reward)"), std::string::npos) << transcript;

    EXPECT_FALSE(Play("close-ad 0.2\n"));
    EXPECT_NE(out.str().find("no ad came up"), std::string::npos);
}

TEST_F(AdScript, ATapUnderAFullScreenAdIsRefusedNamingItAndLandsOnceTheAdIsClosed) {
    GameObject* screen = GameObject::Create("Screen");
    screen->AddComponent<RectTransform>();
    screen->AddComponent<Canvas>();
    GameObject* go = GameObject::Create("Play", screen->transform());
    go->AddComponent<RectTransform>()->set_sizeDelta({300, 80});
    go->AddComponent<Image>();
    int taps = 0;
    go->AddComponent<Button>()->onClick.AddListener([&] { ++taps; });

    ads::AdNetwork::Script(kInterstitialUnit, {.fill = false});
    SeedHouseVideo("0_cachedVidInterstatial.mp4");
    StartAds();
    manager->ShowGoogleInterstitialAd();
    game::InputScript::widgetLimitSeconds = 0.3;
    EXPECT_FALSE(Play("until-text \"\" 1\nwait 0.1\ntap Screen/Play\n"));
    game::InputScript::widgetLimitSeconds = game::InputScript::kDefaultLimitSeconds;
    EXPECT_NE(out.str().find("tap: \"Screen/Play\" is covered by AdsManager/Canvas/"), std::string::npos) << out.str();
    EXPECT_EQ(taps, 0);
    ASSERT_TRUE(Play("close-ad 5\ntap Screen/Play\n")) << out.str();
    EXPECT_EQ(taps, 1);
}

}  // namespace
