// The gateway's writes and reads against a real citybus-cloud, checked in the database itself.
#include <algorithm>
#include <functional>
#include <set>
#include <variant>

#include "engine/core/SceneManager.h"
#include "game/player/Global.h"
#include "tests/game/backend_fixture.h"

using game::BackendController;
using game::Global;
using nlohmann::json;

namespace citybus::test {
namespace {

using BackendStoreTest = BackendTest;

TEST_F(BackendStoreTest, MergesTouchOnlyTheirKeyAndSetGlobalAndCacheFirst) {
    Seed("users/" + uid + "/statistics", {{"level", 4}});

    EXPECT_TRUE(Await(gateway->StoreCoins(uid, 12.5f)).succeeded);
    EXPECT_TRUE(Await(gateway->StoreMultiplayerTicket(uid, 3)).succeeded);
    EXPECT_TRUE(Await(gateway->StoreSpin(uid, 2)).succeeded);
    EXPECT_TRUE(Await(gateway->StoreValueQIRO(uid, "{looks like json")).succeeded);

    EXPECT_EQ(Stored("users/" + uid), json({{"coins", 12.5},
                                            {"dailySpin", 2},
                                            {"multiplayerTicket", 3},
                                            {"qiroValue", "{looks like json"},
                                            {"statistics", {{"level", 4}}}}));
    EXPECT_EQ(Global::coins, 12.5f);
    EXPECT_EQ(Global::multiplayerTicket, 3);
    EXPECT_EQ(Global::dailySpin, 2);

    // What reached the cache files, not just the in-memory copies.
    dataManager->coin.coin = 0;
    dataManager->multiplayerTicket.ticket = 0;
    dataManager->LoadData();
    EXPECT_EQ(dataManager->GetCoin(), 12.5f);
    EXPECT_EQ(dataManager->GetMultiplayerTicket(), 3);

    EXPECT_EQ(std::get<0>(Await(gateway->GetCoins(uid)).value), firebase::Value(12.5));
    EXPECT_EQ(std::get<0>(Await(gateway->GetMultiplayerTicket(uid)).value), firebase::Value(std::int64_t{3}));
    EXPECT_EQ(std::get<0>(Await(gateway->GetSpin(uid)).value), firebase::Value(std::int64_t{2}));
    EXPECT_EQ(std::get<0>(Await(gateway->GetValueQIRO(uid)).value), firebase::Value(std::string("{looks like json")));
}

struct ReplaceCase {
    const char* name;
    std::function<firebase::NoValueCallback(BackendController&, const std::string&)> store;
    std::function<std::string(const std::string&)> path;
    json expected;
};

TEST_F(BackendStoreTest, ReplacesWriteTheRecordsFieldNameJsonAtTheirPaths) {
    game::OwnBus bus{"bus7", "skin2", "-NbusPushId00000001"};
    game::TerminalRouteObject terminal{"terminalA", "-NterminalPush00001"};
    game::TerminalRouteObject route{"routeB", "-NroutePush0000001"};
    game::Statistics stats{3, 1200, 45.5f, 2, 7, 4, 57.25f, 9};
    game::SeasonPassConfigForDatabase pass{"S3", 5, {2, 1, 0}, {1, 0}};
    game::EventsConfigForDataBase event{"ev1", true, 4, 2, false};
    game::IpData geo{"India", "IN", "Pune", "MH", "AS"};

    const std::vector<ReplaceCase> cases = {
        {"statistics", [&](auto& g, auto& u) { return g.StoreStatistics(u, stats); },
         [](auto& u) { return "users/" + u + "/statistics"; },
         {{"level", 3}, {"matchWinRate", 57.25}, {"totalBusOwned", 2}, {"totalMatchesMP", 7}, {"totalMatchesPlayed", 9},
          {"totalMatchesWin", 4}, {"totalXP", 1200}, {"travelledDistance", 45.5}}},
        {"normal bus", [&](auto& g, auto& u) { return g.StoreBus(u, bus, false); },
         [&](auto& u) { return "users/" + u + "/buses/normal/" + bus.pushID; },
         {{"busId", "bus7"}, {"pushID", bus.pushID}, {"selectedSkin", "skin2"}}},
        {"premium bus", [&](auto& g, auto& u) { return g.StoreBus(u, bus, true); },
         [&](auto& u) { return "users/" + u + "/buses/premium/" + bus.pushID; },
         {{"busId", "bus7"}, {"pushID", bus.pushID}, {"selectedSkin", "skin2"}}},
        {"selected skin", [&](auto& g, auto& u) { return g.StoreSelectedSkin(u, "skin9", bus.pushID, true); },
         [&](auto& u) { return "users/" + u + "/buses/premium/" + bus.pushID + "/selectedSkin"; }, "skin9"},
        {"terminal", [&](auto& g, auto& u) { return g.StoreTerminal(u, terminal); },
         [&](auto& u) { return "users/" + u + "/terminals/" + terminal.pushID; },
         {{"id", "terminalA"}, {"pushID", terminal.pushID}}},
        {"route", [&](auto& g, auto& u) { return g.StoreRoute(u, "terminalA", route); },
         [&](auto& u) { return "users/" + u + "/routes/terminalA/" + route.pushID; },
         {{"id", "routeB"}, {"pushID", route.pushID}}},
        {"season pass", [&](auto& g, auto& u) { return g.StoreSeasonPass(u, pass); },
         [](auto& u) { return "users/" + u + "/cs"; },
         {{"currentBadge", 5}, {"freeTiers", {2, 1, 0}}, {"premiumTires", {1, 0}}, {"seasonPassID", "S3"}}},
        {"premium season", [](auto& g, auto& u) { return g.StorePremiumUser(u, "S3"); },
         [](auto& u) { return "users/" + u + "/seasons/S3"; }, 1},
        {"entered season", [](auto& g, auto& u) { return g.StoreNewSeason(u, "S2"); },
         [](auto& u) { return "users/" + u + "/seasons/S2"; }, 0},
        {"seasonal event", [&](auto& g, auto& u) { return g.StoreEvent(u, event, "2"); },
         [](auto& u) { return "users/" + u + "/ce/2"; },
         {{"adsProgress", 4}, {"eventID", "ev1"}, {"isAchived", true}, {"isClaimed", false}, {"travelProgress", 2}}},
        {"geo data", [&](auto& g, auto& u) { return g.StoreGeoData(geo, u); },
         [](auto& u) { return "users/" + u + "/info/GeoData"; },
         {{"city", "Pune"}, {"continent_code", "AS"}, {"country_code", "IN"}, {"country_name", "India"},
          {"region", "MH"}}},
        {"multiplayer presence", [](auto& g, auto& u) { return g.StoreMPStatus(u, "Driver One"); },
         [](auto& u) { return "mp/" + u; }, "Driver One"},
        {"username only", [](auto& g, auto&) { return g.UpdateUsername(Global::zarvoUser, "solo"); },
         [](auto& u) { return "users/" + u + "/info/Username"; }, "solo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = Await(c.store(*gateway, uid));
        ASSERT_TRUE(outcome.succeeded) << (outcome.error ? outcome.error->what() : "no reply");
        EXPECT_EQ(Stored(c.path(uid)), c.expected);
    }

    // Read back through the gateway as the loading after sign-in does.
    EXPECT_EQ(ParseJson(std::get<0>(Await(gateway->GetStatistics(uid)).value)), Stored("users/" + uid + "/statistics"));
    EXPECT_EQ(ParseJson(std::get<0>(Await(gateway->GetSeasonPass(uid)).value))["seasonPassID"], "S3");
    EXPECT_EQ(ParseJson(std::get<0>(Await(gateway->GetEvent(uid, "2")).value))["eventID"], "ev1");
    EXPECT_EQ(ParseJson(std::get<0>(Await(gateway->GetUserData(Global::zarvoUser)).value))["GeoData"]["city"], "Pune");
    EXPECT_EQ(std::get<0>(Await(gateway->ValidatePremiumUser(uid, "S3")).value), firebase::Value(std::int64_t{1}));

    auto premium = std::get<0>(Await(gateway->GetBuses(uid, true)).value);
    ASSERT_EQ(premium.size(), 1u);
    EXPECT_EQ(premium.at(bus.pushID).selectedSkin, "skin9");
    EXPECT_TRUE(std::get<0>(Await(gateway->GetSkins(uid, false)).value).count(bus.pushID));
    EXPECT_EQ(std::get<0>(Await(gateway->GetTerminals(uid)).value).at(terminal.pushID).id, "terminalA");
    EXPECT_EQ(std::get<0>(Await(gateway->GetRoutes(uid, "terminalA")).value).at(route.pushID).id, "routeB");
    auto badges = std::get<0>(Await(gateway->GetSeasonBadge(uid)).value);
    EXPECT_EQ(badges, (firebase::KeyedTable<int>{{"S2", 0}, {"S3", 1}}));
    EXPECT_TRUE(std::get<0>(Await(gateway->GetProps(uid, "horn")).value).empty());

    EXPECT_TRUE(Await(gateway->RemoveMPStatus(uid)).succeeded);
    EXPECT_TRUE(Stored("mp/" + uid).is_null());
}

TEST_F(BackendStoreTest, StoreLocalEffectsReachTheCache) {
    Global::user = game::UserData{};
    Global::user->Username = "cached";
    game::Statistics stats{2, 300, 1.5f, 1, 0, 0, 0, 1};
    game::SeasonPassConfigForDatabase pass{"S4", 1, {1}, {0}};
    game::EventsConfigForDataBase event{"ev9", false, 1, 0, false};

    EXPECT_TRUE(Await(gateway->StoreStatistics(uid, stats)).succeeded);
    EXPECT_TRUE(Await(gateway->StoreSeasonPass(uid, pass)).succeeded);
    EXPECT_TRUE(Await(gateway->StorePremiumUser(uid, "S4")).succeeded);
    EXPECT_TRUE(Await(gateway->StoreEvent(uid, event, "0")).succeeded);
    EXPECT_TRUE(Await(gateway->StoreUsername(uid, "cached", "")).succeeded);

    dataManager->statistics = {};
    dataManager->seasonPassData = {};
    dataManager->hasSeasonPass.isPremium = false;
    dataManager->seasonalEventData.data.clear();
    dataManager->userData = {};
    dataManager->LoadData();
    EXPECT_EQ(dataManager->GetStat().totalXP, 300);
    EXPECT_EQ(dataManager->GetSeasonPassData().seasonPassID, "S4");
    EXPECT_TRUE(dataManager->GetIsPremium());
    EXPECT_TRUE(dataManager->HasDataSeasonalEvent("ev9"));
    EXPECT_EQ(dataManager->GetUserData().Username, "cached");
}

TEST_F(BackendStoreTest, OfflineStoresKeepTheirLocalChangeAndFailThroughOnError) {
    auto* offline = ReplaceGatewayWithOneAt("http://127.0.0.1:" + std::to_string(ClosedPort()));

    game::Statistics stats{9, 900, 0, 0, 0, 0, 0, 0};
    auto coins = Await(offline->StoreCoins(uid, 77));
    auto tickets = Await(offline->StoreMultiplayerTicket(uid, 5));
    auto spins = Await(offline->StoreSpin(uid, 4));
    auto statistics = Await(offline->StoreStatistics(uid, stats));
    auto premium = Await(offline->StorePremiumUser(uid, "S1"));
    for (const auto* outcome : {&coins, &tickets, &spins, &statistics, &premium}) {
        EXPECT_TRUE(outcome->failed);
        ASSERT_TRUE(outcome->error.has_value());
        EXPECT_TRUE(outcome->error->isNetworkError());
    }
    EXPECT_EQ(Global::coins, 77.f);
    EXPECT_EQ(Global::multiplayerTicket, 5);
    EXPECT_EQ(Global::dailySpin, 4);
    dataManager->LoadData();
    EXPECT_EQ(dataManager->GetCoin(), 77.f);
    EXPECT_EQ(dataManager->GetMultiplayerTicket(), 5);
    EXPECT_EQ(dataManager->GetStat().level, 9);
    EXPECT_FALSE(dataManager->GetIsPremium()) << "a purchase that was not stored makes no holder";
    EXPECT_TRUE(Stored("users/" + uid).is_null());
}

TEST_F(BackendStoreTest, MissingRecordsAreRefusedWithoutWritingOrCaching) {
    auto statistics = Await(gateway->StoreStatistics(uid, std::nullopt));
    EXPECT_TRUE(statistics.failed);
    EXPECT_TRUE(engine::Debug::ContainsExact("Statistics cannot be null"));
    EXPECT_FALSE(dataManager->HasDataStat());

    engine::Debug::Clear();
    EXPECT_TRUE(Await(gateway->StoreTerminal(uid, std::nullopt)).failed);
    EXPECT_TRUE(engine::Debug::ContainsExact("Terminal cannot be null"));
    engine::Debug::Clear();
    EXPECT_TRUE(Await(gateway->StoreRoute(uid, "terminalA", std::nullopt)).failed);
    EXPECT_TRUE(engine::Debug::ContainsExact("Terminal cannot be null"));
    EXPECT_TRUE(Stored("users/" + uid).is_null());

    auto thrownMessage = [](auto call) {
        try {
            call();
        } catch (const std::invalid_argument& e) {
            return std::string(e.what());
        }
        return std::string("nothing thrown");
    };
    EXPECT_NE(thrownMessage([&] { gateway->GetUserData(std::nullopt); }).find("user"), std::string::npos);
    EXPECT_NE(thrownMessage([&] { gateway->GetStatistics(""); }).find("UID"), std::string::npos);
    engine::Debug::Clear();
    EXPECT_NE(thrownMessage([&] { gateway->UpdateUsername(std::nullopt, "x"); }).find("User"), std::string::npos);
    EXPECT_TRUE(engine::Debug::ContainsExact("User cannot be null"));
}

TEST_F(BackendStoreTest, PropsGoUnderFreshPushKeysEvenForTheSameItem) {
    game::Props horn{"horn3", "-NignoredPushId0000"};
    EXPECT_TRUE(Await(gateway->StoreProps(uid, "horn", horn)).succeeded);
    EXPECT_TRUE(Await(gateway->StoreProps(uid, "horn", horn)).succeeded);

    json stored = Stored("users/" + uid + "/props/horn");
    ASSERT_EQ(stored.size(), 2u);
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        EXPECT_NE(it.key(), horn.pushID);
        EXPECT_EQ(it.value()["itemId"], "horn3");
    }
    auto table = std::get<0>(Await(gateway->GetProps(uid, "horn")).value);
    EXPECT_EQ(table.size(), 2u);
}

TEST_F(BackendStoreTest, RawReadsKeepQuotesAndMissingNodesReadNull) {
    Seed("CloudControl/seasonExpireDate", "31/12/2025");
    Seed("gameVersion", {{"androidVersion", "1.2.0"}, {"maintaining", false}});
    Seed("testing", {{"canTest", 1}});

    EXPECT_EQ(std::get<0>(Await(gateway->GetSeasonPassExpireDate()).value), "\"31/12/2025\"");
    EXPECT_EQ(std::get<0>(Await(gateway->GetNews()).value), "null");
    EXPECT_EQ(std::get<0>(Await(gateway->GetStatistics(uid)).value), "null");
    EXPECT_EQ(ParseJson(std::get<0>(Await(gateway->ValidateVersion()).value))["androidVersion"], "1.2.0");
    EXPECT_EQ(std::get<0>(Await(gateway->GetTestingVersion()).value), firebase::Value(std::int64_t{1}));
    EXPECT_EQ(std::get<0>(Await(gateway->GetCoins(uid)).value), firebase::Value());
    EXPECT_TRUE(std::get<0>(Await(gateway->GetBuses(uid, false)).value).empty());
}

TEST_F(BackendStoreTest, ExistenceChecksAndPathRemoval) {
    EXPECT_FALSE(std::get<0>(Await(gateway->ValidateUser(uid)).value));
    EXPECT_TRUE(Await(gateway->StoreCoins(uid, 1)).succeeded);
    EXPECT_TRUE(std::get<0>(Await(gateway->ValidateUser(uid)).value));
    EXPECT_TRUE(std::get<0>(Await(gateway->ValidatePath("users/" + uid + "/coins")).value));

    EXPECT_TRUE(Await(gateway->RemovePath("users/" + uid + "/coins")).succeeded);
    EXPECT_FALSE(std::get<0>(Await(gateway->ValidatePath("users/" + uid + "/coins")).value));
    EXPECT_TRUE(Stored("users/" + uid).is_null());
}

TEST_F(BackendStoreTest, StoreUsernameMovesTheNameAndKeepsEveryIndexInStep) {
    Global::user = game::UserData{};
    Global::user->Username = "Old_Name";
    ASSERT_TRUE(Await(gateway->StoreUsername(uid, "Old_Name", "")).succeeded);
    EXPECT_EQ(Stored("usernames/Old_Name"), uid);

    Global::user->Username = "New_Name";
    Global::user->DisplayName = "New_Name";
    ASSERT_TRUE(Await(gateway->StoreUsername(uid, "New_Name", "Old_Name")).succeeded);
    PumpUntil([&] { return Stored("usernames/Old_Name").is_null(); }, 5);  // the earlier writes are not reported

    EXPECT_TRUE(Stored("usernames/Old_Name").is_null());
    EXPECT_EQ(Stored("usernames/New_Name"), uid);
    EXPECT_EQ(Stored("uids/" + uid), "New_Name");
    EXPECT_EQ(Stored("users/" + uid + "/info"), json({{"DisplayName", "New_Name"}, {"Username", "New_Name"}}));
    dataManager->userData = {};
    dataManager->LoadData();
    EXPECT_EQ(dataManager->GetUserData().Username, "New_Name");

    EXPECT_TRUE(std::get<0>(Await(gateway->ValidateUsername("New_Name")).value));
    EXPECT_FALSE(std::get<0>(Await(gateway->ValidateUsername("Old_Name")).value));
    EXPECT_EQ(std::get<0>(Await(gateway->GetUserIdFromUsername("New_Name")).value), firebase::Value(uid));
    EXPECT_EQ(std::get<0>(Await(gateway->GetUsernameFromUserId(uid)).value), firebase::Value(std::string("New_Name")));
    EXPECT_EQ(std::get<0>(Await(gateway->GetDisplayName(uid)).value), firebase::Value(std::string("New_Name")));
}

TEST_F(BackendStoreTest, StoreUsernameWithAnEmptyOldNameRemovesNothing) {
    ASSERT_TRUE(Await(gateway->StoreUsername(uid, "first", "")).succeeded);
    ASSERT_TRUE(Await(gateway->StoreUsername(uid, "second", "")).succeeded);
    EXPECT_EQ(Stored("usernames/first"), uid);
    EXPECT_EQ(Stored("usernames/second"), uid);
}

TEST_F(BackendStoreTest, NamesWithSpacesQueriesAndPercentSignsAreStoredAsThemselves) {
    // Only an empty name is refused by the name screen; these are all legal database keys.
    const std::vector<std::string> names = {"Bus Driver", "who?auth=x&y=1", "50%2F50", "Zürich ünal"};
    std::string previous;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        Global::user = game::UserData{};
        Global::user->Username = name;
        auto outcome = Await(gateway->StoreUsername(uid, name, previous));
        ASSERT_TRUE(outcome.succeeded) << (outcome.error ? outcome.error->what() : "no reply");
        PumpUntil([&] { return previous.empty() || Stored("usernames/" + previous).is_null(); }, 5);

        EXPECT_EQ(Stored("usernames/" + name), uid);
        if (!previous.empty()) {
            EXPECT_TRUE(Stored("usernames/" + previous).is_null());
        }
        EXPECT_EQ(Stored("uids/" + uid), name);
        EXPECT_EQ(Stored("users/" + uid + "/info/DisplayName"), name);
        EXPECT_TRUE(std::get<0>(Await(gateway->ValidateUsername(name)).value));
        EXPECT_EQ(std::get<0>(Await(gateway->GetUserIdFromUsername(name)).value), firebase::Value(uid));
        previous = name;
    }
    EXPECT_TRUE(Stored("usernames/50").is_null());  // "%2F" did not become a path separator
    EXPECT_TRUE(Stored("usernames/who").is_null());
}

TEST_F(BackendStoreTest, StoreNewUserInfoWritesAProfileAndItsNameThenRunsTheBatch) {
    game::UserData profile;
    profile.Username = "Rookie";
    profile.DisplayName = "Rookie";
    profile.Email = player.email;
    profile.Age = 21;
    int batched = 0;
    gateway->StoreNewUserInfo(uid, profile, [&] { ++batched; });
    ASSERT_TRUE(PumpUntil([&] { return batched > 0; }));
    EXPECT_EQ(batched, 1);
    EXPECT_TRUE(engine::Debug::ContainsExact("False"));

    json info = Stored("users/" + uid + "/info");
    EXPECT_EQ(info["Username"], "Rookie");
    EXPECT_EQ(info["Email"], player.email);
    EXPECT_EQ(info["Age"], 21);
    EXPECT_EQ(Stored("usernames/Rookie"), uid);
    EXPECT_EQ(Stored("uids/" + uid), "Rookie");
}

TEST_F(BackendStoreTest, StoreNewUserInfoNeverOverwritesAnExistingProfile) {
    json existing = {{"Username", "Veteran"}, {"Age", 40}};
    Seed("users/" + uid + "/info", existing);
    game::UserData profile;
    profile.Username = "Impostor";
    bool batched = false;
    gateway->StoreNewUserInfo(uid, profile, [&] { batched = true; });
    ASSERT_TRUE(PumpUntil([] { return engine::Debug::ContainsExact("True"); }));
    engine::MainLoop::Step(30);

    EXPECT_FALSE(batched);
    EXPECT_EQ(Stored("users/" + uid + "/info"), existing);
    EXPECT_TRUE(Stored("usernames/Impostor").is_null());
    EXPECT_TRUE(Stored("uids/" + uid).is_null());
}

TEST_F(BackendStoreTest, StoreNewUserInfoLogsAFailedCheckAndStops) {
    gateway = ReplaceGatewayWithOneAt("http://127.0.0.1:" + std::to_string(ClosedPort()));
    bool batched = false;
    game::UserData profile;
    profile.Username = "Nobody";
    gateway->StoreNewUserInfo(uid, profile, [&] { batched = true; });
    ASSERT_TRUE(PumpUntil([] { return engine::Debug::Contains("Something wrong happened, error - "); }));
    EXPECT_FALSE(batched);
}

TEST_F(BackendStoreTest, OperatorWritesOfVersionAndTestingSwitch) {
    game::GameVersion version{"2.0.1", "2.0.0", "2.0.1", "", false, 1};
    Seed("testing", {{"canTest", 0}});
    const json versionBefore = Stored("gameVersion");
    // Players may not write the game-wide switches.
    EXPECT_EQ(Await(gateway->StoreVersion(version)).Status(), 401);
    EXPECT_EQ(Await(gateway->StoreTesting(1)).Status(), 401);
    EXPECT_EQ(Stored("gameVersion"), versionBefore);
    EXPECT_EQ(Stored("testing"), json({{"canTest", 0}}));

    engine::SecureStore::Set("idToken", cloud().AdminCredential());
    EXPECT_TRUE(Await(gateway->StoreVersion(version)).succeeded);
    EXPECT_TRUE(Await(gateway->StoreTesting(1)).succeeded);
    EXPECT_EQ(Stored("gameVersion"), json({{"androidVersion", "2.0.1"}, {"buildVersion", "2.0.0"}, {"customAds", 1},
                                           {"iosVersion", "2.0.1"}, {"maintaining", false},
                                           {"maintainingMessage", ""}}));
    EXPECT_EQ(Stored("testing"), json({{"canTest", 1}}));
}

TEST(BackendPushIdTest, KeysAreChronologicalUniqueAndInTheDatabaseAlphabet) {
    const std::string alphabet = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
    std::vector<std::string> ids;
    for (int i = 0; i < 5000; ++i) ids.push_back(BackendController::GetPushID());
    for (const auto& id : ids) {
        ASSERT_EQ(id.size(), 20u);
        ASSERT_EQ(id.find_first_not_of(alphabet), std::string::npos) << id;
    }
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
}

using BackendLifecycleTest = PlayerStateTest;

TEST_F(BackendLifecycleTest, FirstGatewayWinsAndALaterCopyDestroysItsObject) {
    game::GameSettings::Reload();
    game::GameSettings::Set("analyticsMeasurementId", "G-TEST1");
    game::GameSettings::Set("analyticsApiSecret", "abcdefghijklmnopqrstuv");
    game::GameSettings::Set("gameDatabaseUrl", "http://127.0.0.1:9999?ns=citybus");
    auto* first = engine::GameObject::Create("Backend")->AddComponent<BackendController>();
    engine::Ref<engine::GameObject> secondObject = engine::GameObject::Create("Backend copy");
    secondObject->AddComponent<BackendController>();
    engine::MainLoop::Step();

    EXPECT_EQ(BackendController::instance.get(), first);
    EXPECT_FALSE(secondObject);
    ASSERT_TRUE(first->db);
    EXPECT_EQ(first->db->rootUrl(), "http://127.0.0.1:9999?ns=citybus");
    ASSERT_TRUE(first->Analytics);
    EXPECT_EQ(first->Analytics->measurementID, "G-TEST1");
    EXPECT_EQ(first->Analytics->apiSecret, "abcdefghijklmnopqrstuv");

    // Not kept across loads by itself: the scene set-up decides that.
    engine::SceneManager::RegisterScene("Empty", [](engine::Scene) {});
    engine::SceneManager::LoadScene("Empty");
    engine::MainLoop::Step(3);
    EXPECT_FALSE(BackendController::instance);
    game::GameSettings::Reload();
}

}  // namespace
}  // namespace citybus::test

namespace citybus::test {
namespace {

TEST_F(BackendStoreTest, CoinChangesStartFromTheStoredBalanceOneAfterAnother) {
    Seed("users/" + uid + "/coins", 1000);
    Global::coins = 9e8f;  // the device's copy, edited
    struct Change {
        float delta;
        bool succeeds;
    };
    // Sent without waiting: each reads the balance the one before it stored.
    const Change changes[] = {{100, true}, {250, true}, {-2000, false}, {-350, true}};
    std::vector<firebase::NoValueCallback> sent;
    for (const Change& c : changes) sent.push_back(gateway->ChangeCoins(uid, c.delta));
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(Await(sent[i]).succeeded, changes[i].succeeds) << changes[i].delta;
    EXPECT_EQ(Stored("users/" + uid + "/coins"), 1000);
    EXPECT_FLOAT_EQ(Global::coins, 1000);

    // A stored balance that is no number changes nothing, and the payment waits for the next
    // change that can read it.
    Seed("users/" + uid + "/coins", json::array({1, 2}));
    EXPECT_FALSE(Await(gateway->ChangeCoins(uid, 500)).succeeded);
    EXPECT_EQ(Stored("users/" + uid + "/coins"), json::array({1, 2}));
    EXPECT_TRUE(gateway->HasPendingCoins());
    Seed("users/" + uid + "/coins", 1000);
    EXPECT_TRUE(Await(gateway->PayPendingCoins(uid)).succeeded);
    EXPECT_FALSE(gateway->HasPendingCoins());
    EXPECT_EQ(Stored("users/" + uid + "/coins"), 1500);
}

}  // namespace
}  // namespace citybus::test
