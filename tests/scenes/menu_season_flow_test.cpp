// The season record through the menu: buying the pass, a new season, and the once-a-run refresh.
#include "game/menu/MenuController.h"
#include "game/menu/SeasonPassManager.h"
#include "game/player/DataManager.h"
#include "game/player/Global.h"
#include "tests/scenes/FaultyFlowFixture.h"

using namespace citybus::test;
using game::Global;
using nlohmann::json;

namespace {

std::string MenuUp(const std::string& name) { return "until-scene Menu\nuntil-text \"" + name + "\"\n"; }

json Record(const std::string& season, int badges, std::vector<int> free, std::vector<int> premium) {
    return {{"seasonPassID", season}, {"currentBadge", badges}, {"freeTiers", free}, {"premiumTires", premium}};
}

TEST_F(FaultyFlowTest, BuyingThePassOpensThePremiumTiersTheBadgesReach) {
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 10);
    Seed("users/" + known.uid + "/cs",
         Record("season1", 250, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    Boot();
    ASSERT_TRUE(Play(MenuUp(known.name) + "tap MenuCanvas/PrivacyNotice/Accept\ntap MenuCanvas/SeasonPass/Offer/Buy\n"))
        << transcript;
    ASSERT_TRUE(PumpUntil([&] { return Stored("users/" + known.uid + "/seasons/season1") == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return Stored("users/" + known.uid + "/cs")["premiumTires"][0] == 1; }));
    EXPECT_TRUE(Global::hasSeasonPass);
    json stored = Stored("users/" + known.uid + "/cs");
    EXPECT_EQ(stored["premiumTires"], json({1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(stored["freeTiers"], json({1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(stored["currentBadge"], 250);
    auto* season = game::MenuController::instance->seasonPassManager.get();
    EXPECT_FALSE(season->ui->buySeasonPassPromotePopupBtn->interactable);
}

// The offer is up before the season record is read; a pass bought in that time keeps the
// record's badges and opens the premium tiers they reach once the record is in.
TEST_F(FaultyFlowTest, APassBoughtBeforeTheSeasonRecordIsReadKeepsItsBadges) {
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 10);
    Seed("users/" + known.uid + "/cs",
         Record("season1", 250, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    proxy->Add({.method = "GET", .path = "/users/" + known.uid + "/cs", .delay = std::chrono::milliseconds(3000),
                .holdAnswer = true});
    Boot();
    ASSERT_TRUE(Play(MenuUp(known.name) + "tap MenuCanvas/PrivacyNotice/Accept\ntap MenuCanvas/SeasonPass/Offer/Buy\n"))
        << transcript;
    ASSERT_TRUE(PumpUntil([&] { return Stored("users/" + known.uid + "/seasons/season1") == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return proxy->Answered("GET", "/users/" + known.uid + "/cs") >= 1; }));
    proxy->Clear();
    ASSERT_TRUE(PumpUntil([&] { return Stored("users/" + known.uid + "/cs")["premiumTires"][0] == 1; }))
        << Stored("users/" + known.uid + "/cs").dump();
    Settle();
    json stored = Stored("users/" + known.uid + "/cs");
    EXPECT_EQ(stored["premiumTires"], json({1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(stored["freeTiers"], json({1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(stored["currentBadge"], 250);
}

TEST_F(FaultyFlowTest, ARecordOfAnotherSeasonStartsTheNewSeasonFromNothing) {
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 10);
    Seed("users/" + known.uid + "/cs",
         Record("season0", 420, {2, 1, 1, 1, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    Boot();
    ASSERT_TRUE(Play(MenuUp(known.name))) << transcript;
    ASSERT_TRUE(PumpUntil([] { return game::DataManager::self->HasDataSeasonPass(); }));
    // The next start finds last season's record in the cache.
    Restart();
    ASSERT_TRUE(Play(MenuUp(known.name))) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return Stored("users/" + known.uid + "/cs")["seasonPassID"] == "season1"; }));
    json stored = Stored("users/" + known.uid + "/cs");
    EXPECT_EQ(stored["currentBadge"], 0);
    EXPECT_EQ(stored["freeTiers"], json(std::vector<int>(10, 0)));
    EXPECT_EQ(stored["premiumTires"], json(std::vector<int>(10, 0)));
    EXPECT_EQ(Stored("users/" + known.uid + "/seasons/season1"), 0);
}

TEST_F(FaultyFlowTest, TheMenuRefreshAsksOncePerRunForWhatItHasReadAndAgainForWhatFailed) {
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 10);
    const std::string user = "/users/" + known.uid;
    // The first start's two coin reads (the loader's and the refresh's) fail.
    proxy->Add({.method = "GET", .path = user + "/coins", .status = 503, .times = 2});
    Boot();
    ASSERT_TRUE(Play("until-scene Menu\n")) << transcript;  // without its coins the strip shows no name yet
    ASSERT_TRUE(PumpUntil([&] { return proxy->Answered("GET", user + "/coins") >= 2; }));
    // The first start's reads have all been answered: the loader's (an existence check and a
    // read for the statistics and the profile) and the refresh's.
    ASSERT_TRUE(PumpUntil([&] {
        return proxy->Answered("GET", user + "/buses/premium") >= 2 && proxy->Answered("GET", user + "/statistics") >= 3 &&
               proxy->Answered("GET", user + "/info") >= 3 && proxy->Answered("GET", user + "/multiplayerTicket") >= 2;
    }));
    Settle();
    const int profile = proxy->Count("GET", user + "/info"), stats = proxy->Count("GET", user + "/statistics"),
              tickets = proxy->Count("GET", user + "/multiplayerTicket");
    EXPECT_EQ(proxy->Count("GET", user + "/coins"), 2);

    struct Load {
        int coinReads;  // coin reads so far once this menu load's refresh has run
    };
    for (Load load : {Load{3}, Load{3}}) {
        engine::SceneManager::LoadScene("Menu");  // as after a trip
        ASSERT_TRUE(Play(MenuUp(known.name) + "wait 1\n")) << transcript;
        Settle();
        EXPECT_EQ(proxy->Count("GET", user + "/coins"), load.coinReads)
            << "a failed coin read is asked for again at the next menu load, a read one never";
        EXPECT_EQ(proxy->Count("GET", user + "/info"), profile) << "the profile was read again";
        EXPECT_EQ(proxy->Count("GET", user + "/statistics"), stats);
        EXPECT_EQ(proxy->Count("GET", user + "/multiplayerTicket"), tickets);
    }
    EXPECT_FLOAT_EQ(Global::coins, 10);
}

}  // namespace
