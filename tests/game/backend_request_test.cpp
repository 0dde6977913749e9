// The requests the gateway puts on the wire, seen by a recording server: verb, node, body and
// the player's token on each one; and what it reports when several writes go out at once.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "game/GameSettings.h"
#include "game/player/BackendController.h"
#include "game/player/DataManager.h"
#include "tests/support/TestServer.h"
#include "tests/game/player_support.h"

using citybus::test::HttpExchange;
using citybus::test::ServerReply;
using citybus::test::LoopbackHttpServer;
using game::BackendController;
using nlohmann::json;

namespace citybus::test {
namespace {

constexpr const char* kToken = "tok+en.sig";
constexpr const char* kQuery = "?ns=citybus&auth=tok%2Ben.sig";

class BackendRequestTest : public PlayerStateTest {
protected:
    void SetUp() override {
        PlayerStateTest::SetUp();
        server.emplace([this](const HttpExchange& ex) { return handler ? handler(ex) : ServerReply{200, "null"}; });
        game::GameSettings::Reload();
        game::GameSettings::Set("gameDatabaseUrl", server->base() + "?ns=citybus");
        engine::SecureStore::Set("idToken", kToken);
        gateway = engine::GameObject::Create("Backend")->AddComponent<BackendController>();
    }
    void TearDown() override {
        release = true;
        server.reset();
        game::GameSettings::Reload();
        PlayerStateTest::TearDown();
    }

public:
    // Sends, waits for the callback and returns the one request it sent. The count is taken before
    // sending: the server may record the request before the call returns.
    template <class Send>
    HttpExchange SentBy(Send send) {
        const std::size_t before = server->Requests().size();
        auto callback = send();
        bool done = false;
        callback.OnSuccess([&](const auto&...) { done = true; }).OnError([&](const firebase::RequestException&) {
            done = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return done; }));
        auto all = server->Requests();
        EXPECT_EQ(all.size(), before + 1);
        return all.empty() ? HttpExchange{} : all.back();
    }

protected:
    std::function<ServerReply(const HttpExchange&)> handler;  // set before any request is sent
    std::atomic<bool> release{true};                       // a handler may hold its reply until set
    std::optional<LoopbackHttpServer> server;
    BackendController* gateway = nullptr;
};

struct RequestCase {
    const char* name;
    std::function<HttpExchange(BackendRequestTest&, BackendController&)> send;
    std::string method;
    std::string path;  // without ".json" and the query
    std::optional<std::string> body;  // checked exactly when given
};

game::ZarvoUser Account(const std::string& uid) {
    game::ZarvoUser user;
    user.UID = uid;
    return user;
}

#define SENT(call) [](BackendRequestTest& t, BackendController& g) { return t.SentBy([&] { return g.call; }); }

TEST_F(BackendRequestTest, EachOperationSendsItsVerbNodeAndBodyWithTheToken) {
    const game::Statistics stats{3, 1200, 45.5f, 2, 7, 4, 57.25f, 9};
    const RequestCase cases[] = {
        {"coins", SENT(StoreCoins("u1", 12.5f)), "PATCH", "/users/u1", R"({"coins":12.5})"},
        {"tickets", SENT(StoreMultiplayerTicket("u1", 3)), "PATCH", "/users/u1", R"({"multiplayerTicket":3})"},
        {"spin", SENT(StoreSpin("u1", 2)), "PATCH", "/users/u1", R"({"dailySpin":2})"},
        {"qiro looks like json", SENT(StoreValueQIRO("u1", "{x}")), "PATCH", "/users/u1", R"({"qiroValue":"{x}"})"},
        {"statistics", [&](auto& t, auto& g) { return t.SentBy([&] { return g.StoreStatistics("u1", stats); }); }, "PUT",
         "/users/u1/statistics",
         R"({"level":3,"totalXP":1200,"travelledDistance":45.5,"totalBusOwned":2,"totalMatchesMP":7,)"
         R"("totalMatchesWin":4,"matchWinRate":57.25,"totalMatchesPlayed":9})"},
        {"normal bus", SENT(StoreBus("u1", game::OwnBus{"b", "s", "P1"}, false)), "PUT", "/users/u1/buses/normal/P1",
         R"({"busId":"b","selectedSkin":"s","pushID":"P1"})"},
        {"premium bus", SENT(StoreBus("u1", game::OwnBus{"b", "s", "P1"}, true)), "PUT", "/users/u1/buses/premium/P1",
         std::nullopt},
        {"selected skin", SENT(StoreSelectedSkin("u1", "{skin}", "P1", true)), "PUT",
         "/users/u1/buses/premium/P1/selectedSkin", R"("{skin}")"},
        {"terminal", SENT(StoreTerminal("u1", game::TerminalRouteObject{"t", "T1"})), "PUT", "/users/u1/terminals/T1",
         R"({"id":"t","pushID":"T1"})"},
        {"route", SENT(StoreRoute("u1", "t", game::TerminalRouteObject{"r", "R1"})), "PUT", "/users/u1/routes/t/R1",
         std::nullopt},
        {"season pass", SENT(StoreSeasonPass("u1", game::SeasonPassConfigForDatabase{})), "PUT", "/users/u1/cs/",
         std::nullopt},
        {"premium season", SENT(StorePremiumUser("u1", "S3")), "PUT", "/users/u1/seasons/S3", "1"},
        {"entered season", SENT(StoreNewSeason("u1", "S2")), "PUT", "/users/u1/seasons/S2", "0"},
        {"event", SENT(StoreEvent("u1", game::EventsConfigForDataBase{}, "2")), "PUT", "/users/u1/ce/2", std::nullopt},
        {"geo data", SENT(StoreGeoData(game::IpData{}, "u1")), "PUT", "/users/u1/info/GeoData", std::nullopt},
        {"presence", SENT(StoreMPStatus("u1", "Driver One")), "PATCH", "/mp", R"({"u1":"Driver One"})"},
        {"presence gone", SENT(RemoveMPStatus("u1")), "DELETE", "/mp/u1", ""},
        {"version", SENT(StoreVersion(game::GameVersion{})), "PUT", "/gameVersion", std::nullopt},
        {"testing", SENT(StoreTesting(1)), "PUT", "/testing", R"({"canTest":1})"},
        {"remove path", SENT(RemovePath("users/u1/coins")), "DELETE", "/users/u1/coins", ""},
        {"username only", SENT(UpdateUsername(Account("u1"), "solo")), "PUT", "/users/u1/info/Username", R"("solo")"},
        {"profile", SENT(GetUserData(Account("u1"))), "GET", "/users/u1/info", ""},
        {"statistics read", SENT(GetStatistics("u1")), "GET", "/users/u1/statistics", ""},
        {"coins read", SENT(GetCoins("u1")), "GET", "/users/u1/coins", ""},
        {"tickets read", SENT(GetMultiplayerTicket("u1")), "GET", "/users/u1/multiplayerTicket", ""},
        {"spin read", SENT(GetSpin("u1")), "GET", "/users/u1/dailySpin", ""},
        {"qiro read", SENT(GetValueQIRO("u1")), "GET", "/users/u1/qiroValue", ""},
        {"buses", SENT(GetBuses("u1", false)), "GET", "/users/u1/buses/normal", ""},
        {"skins", SENT(GetSkins("u1", true)), "GET", "/users/u1/buses/premium", ""},
        {"props", SENT(GetProps("u1", "horn")), "GET", "/users/u1/props/horn", ""},
        {"terminals", SENT(GetTerminals("u1")), "GET", "/users/u1/terminals", ""},
        {"routes", SENT(GetRoutes("u1", "t")), "GET", "/users/u1/routes/t", ""},
        {"badges", SENT(GetSeasonBadge("u1")), "GET", "/users/u1/seasons", ""},
        {"premium check", SENT(ValidatePremiumUser("u1", "S3")), "GET", "/users/u1/seasons/S3", ""},
        {"season pass read", SENT(GetSeasonPass("u1")), "GET", "/users/u1/cs", ""},
        {"event read", SENT(GetEvent("u1", "2")), "GET", "/users/u1/ce/2", ""},
        {"season end", SENT(GetSeasonPassExpireDate()), "GET", "/CloudControl/seasonExpireDate", ""},
        {"version read", SENT(ValidateVersion()), "GET", "/gameVersion", ""},
        {"testing read", SENT(GetTestingVersion()), "GET", "/testing/canTest", ""},
        {"news", SENT(GetNews()), "GET", "/news", ""},
        {"name taken", SENT(ValidateUsername("Bus Driver")), "GET", "/usernames/Bus%20Driver", ""},
        {"known player", SENT(ValidateUser("u1")), "GET", "/users/u1", ""},
        {"any path", SENT(ValidatePath("a/b?c")), "GET", "/a/b%3Fc", ""},
        {"name owner", SENT(GetUserIdFromUsername("50%2F50")), "GET", "/usernames/50%252F50", ""},
        {"name of uid", SENT(GetUsernameFromUserId("u1")), "GET", "/uids/u1", ""},
        {"display name", SENT(GetDisplayName("u1")), "GET", "/users/u1/info/DisplayName", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpExchange seen = c.send(*this, *gateway);
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.target, c.path + ".json" + kQuery);
        if (c.body) {
            EXPECT_EQ(seen.body, *c.body);
        } else {
            EXPECT_TRUE(json::parse(seen.body).is_object()) << seen.body;
        }
    }
}

#undef SENT

TEST_F(BackendRequestTest, PropsGoUnderAFreshPushIdNotTheirOwn) {
    HttpExchange seen = SentBy([&] { return gateway->StoreProps("u1", "paint", game::Props{"p7", "OWNPUSHID"}); });
    const std::string prefix = "/users/u1/props/paint/";
    ASSERT_EQ(seen.target.rfind(prefix, 0), 0u) << seen.target;
    std::string key = seen.target.substr(prefix.size(), seen.target.find(".json") - prefix.size());
    EXPECT_EQ(key.size(), 20u) << key;
    EXPECT_EQ(seen.method, "PUT");
    EXPECT_EQ(json::parse(seen.body)["itemId"], "p7");
}

// The node a request names: its path without ".json" and the query.
std::string Node(const HttpExchange& ex) { return ex.target.substr(0, ex.target.find(".json")); }

TEST_F(BackendRequestTest, StoreUsernameClaimsTheNewNameFirstAndReleasesTheOldOneLast) {
    const std::string claim = "/usernames/New%20Name", release = "/usernames/Old%20Name";
    struct Case {
        std::string failing;  // the node whose write the server refuses; empty: none
        size_t requests;
        bool succeeds;
    };
    // Once the records name the new name the change stands, whatever becomes of the release.
    for (const Case& c : {Case{"", 5, true}, Case{claim, 1, false}, Case{"/uids/u1", 4, false},
                          Case{release, 5, true}}) {
        SCOPED_TRACE("refused: " + c.failing);
        server.emplace([c](const HttpExchange& ex) {
            return Node(ex) == c.failing ? ServerReply{401, R"({"error":"Permission denied"})"} : ServerReply{200, "null"};
        });
        gateway->db->SetRootUrl(server->base() + "?ns=citybus");

        int successes = 0, failures = 0;
        gateway->StoreUsername("u1", "New Name", "Old Name")
            .OnSuccess([&] { ++successes; })
            .OnError([&](const firebase::RequestException&) { ++failures; });
        ASSERT_TRUE(PumpUntil([&] { return successes + failures > 0 && server->Requests().size() >= c.requests; }));
        engine::MainLoop::Step(5);
        EXPECT_EQ(successes, c.succeeds ? 1 : 0);
        EXPECT_EQ(failures, c.succeeds ? 0 : 1);

        auto requests = server->Requests();
        ASSERT_EQ(requests.size(), c.requests);
        EXPECT_EQ(requests.front().method + " " + Node(requests.front()), "PUT " + claim);
        if (c.requests < 5) continue;  // nothing is released when a write before it was refused
        EXPECT_EQ(requests.back().method + " " + Node(requests.back()), "DELETE " + release);
        std::set<std::tuple<std::string, std::string, std::string>> sent;
        for (const auto& ex : requests) {
            EXPECT_EQ(ex.target, Node(ex) + ".json" + kQuery);
            sent.emplace(ex.method, Node(ex), ex.body);
        }
        EXPECT_EQ(sent, (std::set<std::tuple<std::string, std::string, std::string>>{
                            {"PUT", claim, R"("u1")"},
                            {"PUT", "/uids/u1", R"("New Name")"},
                            {"PUT", "/users/u1/info/DisplayName", R"("New Name")"},
                            {"PUT", "/users/u1/info/Username", R"("New Name")"},
                            {"DELETE", release, ""},
                        }));
    }
}

TEST_F(BackendRequestTest, AGatewayDestroyedDuringTheProfileCheckWritesNothingAndSaysSo) {
    release = false;
    handler = [this](const HttpExchange&) {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return ServerReply{200, "null"};
    };
    bool batched = false;
    game::UserData profile;
    profile.Username = "Rookie";
    gateway->StoreNewUserInfo("u1", profile, [&] { batched = true; });
    ASSERT_TRUE(PumpUntil([&] { return server->Requests().size() == 1; }));
    engine::Object::Destroy(gateway->gameObject());
    engine::MainLoop::Step();
    ASSERT_FALSE(BackendController::instance);
    release = true;

    ASSERT_TRUE(PumpUntil([] { return engine::Debug::Contains("Something wrong happened, error - "); }));
    engine::MainLoop::Step(5);
    EXPECT_FALSE(batched);
    ASSERT_EQ(server->Requests().size(), 1u);
    EXPECT_EQ(server->Requests()[0].method, "GET");
    EXPECT_EQ(Node(server->Requests()[0]), "/users/u1/info");
}

}  // namespace
}  // namespace citybus::test
