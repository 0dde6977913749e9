// Wrong replies: a database or lookup answer that is not what was asked for is a failed read.
// The records held on the device stay, nothing is written back from the wrong answer, and once
// the fault is lifted the next read finishes the flow.
#include <date/tz.h>

#include "game/headless/InputScript.h"
#include "game/player/DataManager.h"
#include "game/player/Global.h"
#include "tests/scenes/FaultFixture.h"

using namespace citybus::test;
using game::DataManager;
using game::Global;
using nlohmann::json;

namespace {

std::string Screen() { return game::InputScript::Screen(); }

TEST_F(FaultFlowTest, ARefreshAnsweredInTheWrongShapeKeepsTheCachedRecordsAndWritesNothingBack) {
    KnownPlayer known = SignedInOnce(20000);
    const std::string coins = "/users/" + known.uid + "/coins.json";
    const std::string stats = "/users/" + known.uid + "/statistics.json";
    const json before = Stored("users/" + known.uid);

    // The next start reads the cache, then the menu's refresh meets the wrong answers.
    proxy->Answer("GET", coins, 200, "null");
    proxy->Answer("GET", stats, 200, R"({"unexpected":1})");
    Restart();
    ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\n")) << transcript;
    ASSERT_TRUE(UntilApplied(2));
    DataManager& cache = *DataManager::self;
    EXPECT_FLOAT_EQ(Global::coins, 20000);
    EXPECT_FLOAT_EQ(cache.GetCoin(), 20000);
    EXPECT_FALSE(cache.coinFetched);
    ASSERT_TRUE(Global::statistics);
    EXPECT_EQ(Global::statistics->level, 7);
    EXPECT_EQ(cache.GetStat().level, 7);
    EXPECT_FALSE(cache.statisticsFetched);
    EXPECT_NE(Screen().find("20K"), std::string::npos) << Screen();
    EXPECT_EQ(Stored("users/" + known.uid), before);

    // A payment meanwhile meets the same wrong answer: it stores nothing, and is kept for later.
    ASSERT_TRUE(Play("tap MenuCanvas/PlayerStrip/CoinAd\n")) << transcript;
    EXPECT_TRUE(PumpUntil([] { return engine::Debug::Contains("coins not changed"); })) << LogWith("coin") << transcript;
    EXPECT_EQ(Stored("users/" + known.uid), before);
    EXPECT_FLOAT_EQ(Global::coins, 20000);

    // Every other wrong shape of the two replies, met by the refresh of a later menu load.
    struct Case {
        const char* coins;
        const char* statistics;
    };
    const Case cases[] = {
        {"[20500]", "[7]"},
        {R"({"coins":20500})", "7"},
        {R"("plenty")", R"("seven")"},
        {"true", R"({"level":"seven","totalXP":900})"},
    };
    for (const Case& c : cases) {
        proxy->Clear();
        proxy->Answer("GET", coins, 200, c.coins);
        proxy->Answer("GET", stats, 200, c.statistics);
        const int applied = proxy->Applied();
        cache.ResetBool();
        cache.FetchData();
        ASSERT_TRUE(UntilApplied(applied + 2)) << c.coins;
        EXPECT_FLOAT_EQ(Global::coins, 20000) << c.coins;
        EXPECT_FLOAT_EQ(cache.GetCoin(), 20000) << c.coins;
        EXPECT_EQ(Global::statistics->level, 7) << c.statistics;
        EXPECT_EQ(cache.GetStat().level, 7) << c.statistics;
        EXPECT_FALSE(cache.coinFetched || cache.statisticsFetched) << c.coins;
    }
    EXPECT_EQ(Stored("users/" + known.uid), before);

    // The fault lifted, the next menu load reads both again and the kept payment is made.
    proxy->Clear();
    cache.FetchData();
    ASSERT_TRUE(PumpUntil([&] { return cache.coinFetched && cache.statisticsFetched; }));
    ASSERT_TRUE(PumpUntil([&] { return Stored("users/" + known.uid + "/coins") == 20500; }));
    ASSERT_TRUE(PumpUntil([] { return Global::coins == 20500.f; }));
    EXPECT_EQ(Global::statistics->totalXP, 900);
    EXPECT_TRUE(Play("until-text 20.5 5\n")) << Screen();
}

TEST_F(FaultFlowTest, AFirstStartWhoseCoinReadFailsStillShowsThePlayerAndCachesNoBalance) {
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 20000);
    const std::string coins = "/users/" + known.uid + "/coins.json";
    for (const char* reply : {"null", R"({"coins":20000})"}) {
        proxy->Clear();
        proxy->Answer("GET", coins, 200, reply);
        const int applied = proxy->Applied();
        ResetPlayerState();
        engine::MainLoop::Reset();
        scenes::RegisterScenes();
        Boot();
        ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\n")) << reply << transcript;
        ASSERT_TRUE(UntilApplied(applied + 2)) << reply;  // the first load's read and the refresh's
        EXPECT_FALSE(DataManager::self->HasDataCoin()) << reply << ": no balance was read, none is cached";
        EXPECT_EQ(Stored("users/" + known.uid + "/coins"), 20000);
    }
    proxy->Clear();
    DataManager::self->FetchData();
    ASSERT_TRUE(PumpUntil([] { return DataManager::self->coinFetched; }));
    EXPECT_FLOAT_EQ(Global::coins, 20000);
    EXPECT_TRUE(Play("until-text 20K 5\n")) << Screen();
}

TEST_F(FaultFlowTest, AnOversizedReplyIsAFailedReadHoweverWellFormed) {
    KnownPlayer known = SignedInOnce(20000);
    const std::string coins = "/users/" + known.uid + "/coins.json";
    const json before = Stored("users/" + known.uid);

    // 50 MB of blanks around a number: valid JSON, but no coin balance is that long.
    proxy->Answer("GET", coins, 200, std::string(50u << 20, ' ') + "2");
    Restart();
    ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\n")) << transcript;
    ASSERT_TRUE(UntilApplied(1));
    EXPECT_FLOAT_EQ(Global::coins, 20000);
    EXPECT_FLOAT_EQ(DataManager::self->GetCoin(), 20000);
    EXPECT_FALSE(DataManager::self->coinFetched);
    EXPECT_TRUE(PumpUntil([] { return engine::Debug::Contains("larger than"); })) << LogWith("coin");
    EXPECT_NE(Screen().find("20K"), std::string::npos) << Screen();
    EXPECT_EQ(Stored("users/" + known.uid), before);

    proxy->Clear();
    DataManager::self->FetchData();
    ASSERT_TRUE(PumpUntil([] { return DataManager::self->coinFetched; }));
    EXPECT_FLOAT_EQ(Global::coins, 20000);
}

TEST_F(FaultFlowTest, AServerDateOutsideAnyLikelyNowIsAFailedTimeLookup) {
    using namespace std::chrono;
    // The cloud answers the time at the address's place (Karachi for the local echo).
    auto serverDay = date::floor<date::days>(date::make_zoned("Asia/Karachi", system_clock::now()).get_local_time());
    const std::string expiry = date::format("%d/%m/%Y", serverDay);
    const std::string wrong[] = {
        R"({"date":"01/01/1970","time":"00:00"})",
        R"({"date":"31/12/9999"})",
        R"({"time":"12:00"})",
        R"({"date":")" + std::string(1u << 20, '1') + R"("})",
    };
    // The device's clock runs days past the season's end, so the server's date is asked for.
    for (const std::string& reply : wrong) {
        KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 10);
        Seed("CloudControl/seasonExpireDate", expiry);
        calendar::Calendar::SetNow(system_clock::now() + date::days{3});
        proxy->Clear();
        proxy->Answer("GET", "/api/Time/current/ip", 200, reply);
        const int applied = proxy->Applied();
        ResetPlayerState();
        engine::MainLoop::Reset();
        scenes::RegisterScenes();
        Boot();
        ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\n")) << transcript;
        ASSERT_TRUE(UntilApplied(applied + 1));
        // Without the server's word the device's clock stands: the season is over.
        EXPECT_TRUE(Play("until-text \"This season is over\" 5\n")) << reply.substr(0, 40) << Screen();
        EXPECT_EQ(Screen().find(" Days"), std::string::npos) << Screen();
        const json stored = Stored("users/" + known.uid);
        EXPECT_FALSE(stored.contains("cs")) << "no season record is made from a wrong date";
        EXPECT_FALSE(stored.contains("seasons"));
        if (&reply != &wrong[std::size(wrong) - 1]) continue;

        // The fault lifted, the next start asks again and the server's date decides.
        proxy->Clear();
        Restart();
        ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\nuntil-text \"Expires today\"\n"))
            << transcript;
    }
}

}  // namespace
