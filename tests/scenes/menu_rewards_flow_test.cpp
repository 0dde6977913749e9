#include <set>

#include "engine/core/Random.h"
#include "game/menu/SpiningManager.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "tests/scenes/SignInFixture.h"

using namespace citybus::test;
using game::Global;
using game::RewardType;
using nlohmann::json;

namespace {

// The server's clock moves a day at a time here; ID tokens outlive that.
class RewardsFlowTest : public GameFlowTest {
protected:
    static void SetUpTestSuite() { StartCloud({{"idTokenSeconds", 10 * 86400}}, CloudProcess::Clock::Movable); }

    void Restart() {
        engine::MainLoop::Reset();
        ResetPlayerState();
        engine::PlayerPrefs::Reload();
        engine::SecureStore::Reload();
        scenes::RegisterScenes();
        Boot();
    }
    static game::SpiningManager* Wheel() {
        engine::GameObject* canvas = engine::GameObject::Find("MenuCanvas");
        return canvas ? canvas->GetComponent<game::SpiningManager>() : nullptr;
    }
    static bool UnreadShown() {
        engine::Transform* modes = engine::GameObject::Find("MenuCanvas")->transform()->Find("Modes");
        engine::Transform* marker = modes ? modes->Find("NewsUnread") : nullptr;
        return marker && marker->gameObject()->activeInHierarchy();
    }
    std::string ToMenu(const KnownPlayer& known) {
        return "until-scene Menu\nuntil-text \"" + known.name + "\"\n";
    }
    static constexpr const char* kSpin =
        "tap MenuCanvas/Modes/SpinWheel\ntap MenuCanvas/SpinPanel/Spin\n"
        "until-tappable MenuCanvas/SpinPanel/ClaimPopup/Claim 60\n";
};

TEST_F(RewardsFlowTest, OneFreeSpinPerServerDayAndEachPrizeLandsInTheDatabase) {
    engine::PlayerPrefs::SetInt("pp", 1);
    engine::PlayerPrefs::SetString("CurrentResolution", "1920x1080");  // as the first start stores it
    std::set<RewardType> seen;
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 1000);
        Restart();
        engine::Random::InitState(seed);
        ASSERT_TRUE(Play(ToMenu(known) + "tap MenuCanvas/Modes/SpinWheel\nuntil-text x1\n"
                         "tap MenuCanvas/SpinPanel/Back\n" + kSpin)) << transcript;
        auto* wheel = Wheel();
        ASSERT_TRUE(wheel);
        ASSERT_TRUE(PumpUntil([&] { return !wheel->Busy() && !wheel->HasPendingPrize(); })) << transcript;
        ASSERT_TRUE(wheel->currentReward);
        RewardType type = wheel->currentReward->type;
        int amount = wheel->currentReward->rewardAmount;
        seen.insert(type);
        EXPECT_EQ(Stored("users/" + known.uid + "/dailySpin"), type == RewardType::Spin ? amount : 0) << seed;
        EXPECT_EQ(Stored("users/" + known.uid + "/coins"), type == RewardType::Coins ? 1000 + amount : 1000) << seed;
        EXPECT_EQ(StoredAccount("user/" + known.uid + "/ZarvoCoin"), type == RewardType::Cash ? 12 + amount : 12.75)
            << seed;
        // Every other field of the account record is as it was.
        EXPECT_EQ(StoredAccount("user/" + known.uid + "/Name"), "Val Veteran");
        ASSERT_TRUE(Play("tap MenuCanvas/SpinPanel/ClaimPopup/Claim\n")) << transcript;

        // The same server day, the game started again: no second free spin.
        int held = type == RewardType::Spin ? amount : 0;
        Restart();
        ASSERT_TRUE(Play(ToMenu(known) + "tap MenuCanvas/Modes/SpinWheel\nuntil-text x" + std::to_string(held) +
                         "\nwait 3\n")) << transcript;
        EXPECT_EQ(Global::dailySpin, held);
        EXPECT_EQ(Stored("users/" + known.uid + "/dailySpin"), held);
        if (seed != 1) continue;
        // The next server day it is given.
        cloud().AdvanceClock(std::chrono::hours(24));
        Restart();
        ASSERT_TRUE(Play(ToMenu(known) + "tap MenuCanvas/Modes/SpinWheel\nuntil-text x" + std::to_string(held + 1) +
                         "\n")) << transcript;
        ASSERT_TRUE(PumpUntil([&] { return Stored("users/" + known.uid + "/dailySpin") == held + 1; }));
    }
    EXPECT_EQ(seen.size(), 3u) << "the seeds no longer draw every kind of prize";
}

TEST_F(RewardsFlowTest, ASpinWhoseWriteFailsChangesNothingAndSaysSo) {
    engine::PlayerPrefs::SetInt("pp", 1);
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 1000);
    Seed("users/" + known.uid + "/dailySpin", 2);
    Restart();
    engine::Random::InitState(1);
    // Two stored spins and the day's free one.
    ASSERT_TRUE(Play(ToMenu(known) + "tap MenuCanvas/Modes/SpinWheel\nuntil-text x3\n")) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return Stored("users/" + known.uid + "/dailySpin") == 3; }));
    // A double tap spins once.
    ASSERT_TRUE(Play("tap MenuCanvas/SpinPanel/Spin\ntap MenuCanvas/SpinPanel/Spin\n")) << transcript;
    cloud().Stop();
    auto* wheel = Wheel();
    ASSERT_TRUE(PumpUntil([&] { return wheel->currentReward && !wheel->Busy(); }, 60));
    EXPECT_EQ(Global::dailySpin, 3);
    EXPECT_FLOAT_EQ(Global::coins, 1000);
    EXPECT_FALSE(wheel->HasPendingPrize());
    ASSERT_TRUE(Play("until-text \"The spin could not be saved. Nothing was spent; try again.\" 30\n")) << transcript;
    cloud().Restart();
    EXPECT_EQ(Stored("users/" + known.uid + "/dailySpin"), 3);
    EXPECT_EQ(Stored("users/" + known.uid + "/coins"), 1000);
    EXPECT_EQ(StoredAccount("user/" + known.uid + "/ZarvoCoin"), 12.75);
    // The cloud back, a double tap spends one spin.
    ASSERT_TRUE(Play("tap MenuCanvas/SpinPanel/ClaimPopup/Claim\ntap MenuCanvas/SpinPanel/Spin\ntap MenuCanvas/SpinPanel/Spin\n"
                     "until-tappable MenuCanvas/SpinPanel/ClaimPopup/Claim 60\n")) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return !wheel->Busy() && !wheel->HasPendingPrize(); }));
    int won = wheel->currentReward->type == RewardType::Spin ? wheel->currentReward->rewardAmount : 0;
    EXPECT_EQ(Stored("users/" + known.uid + "/dailySpin"), 2 + won);
}

TEST_F(RewardsFlowTest, NewsShowsUnreadUntilOpenedAndTheMailboxCountsReadMails) {
    engine::PlayerPrefs::SetInt("pp", 1);
    Seed("news", {{"id", "spring"}, {"title", "Spring timetable"}, {"description", "New night routes"},
                  {"link", "https://news.example.org/spring"}});
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 1000);
    Restart();
    engine::Application::ClearOpenedUrls();
    ASSERT_TRUE(Play(ToMenu(known) + "until-text NEW\ntap MenuCanvas/Modes/News\nuntil-text \"Spring timetable\"\n"
                     "tap MenuCanvas/NewsPanel/Link\ntap MenuCanvas/NewsPanel/Close\n"
                     "tap MenuCanvas/Modes/Mailbox\nuntil-text 1/3\ntap MenuCanvas/MailPanel/Close\n"
                     "tap MenuCanvas/Modes/Mailbox\nuntil-text 1/3\n")) << transcript;
    EXPECT_EQ(engine::Application::OpenedUrls(), std::vector<std::string>{"https://news.example.org/spring"});
    EXPECT_FALSE(UnreadShown());

    // After a restart the item is read: no marker. A link that is no https address is not opened.
    Seed("news/link", "intent://open#Intent;end");
    game::GlobalData::news.reset();
    Restart();
    engine::Application::ClearOpenedUrls();
    ASSERT_TRUE(Play(ToMenu(known) + "tap MenuCanvas/Modes/News\nuntil-text \"Spring timetable\"\n"
                     "tap MenuCanvas/NewsPanel/Link\n")) << transcript;
    EXPECT_FALSE(UnreadShown());
    EXPECT_TRUE(engine::Application::OpenedUrls().empty());
    EXPECT_TRUE(engine::Debug::Contains("the news link is no https address"));
    Seed("news", nullptr);
}

}  // namespace
