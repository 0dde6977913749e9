// citybus-rooms beside a real citybus-cloud: ID tokens checked against the keys the identity
// service publishes, and presence nodes dropped by the room server.
#include <httplib.h>

#include "tests/server/RoomsFixture.h"
#include "tests/support/CloudProcess.h"

namespace citybus::test {
namespace {

class RoomsCloudTest : public EngineTest {
protected:
    std::string SignUp(const std::string& email) {
        httplib::Client http("127.0.0.1", cloud.Port());
        auto r = http.Post("/v1/accounts:signUp?key=" + cloud.ApiKey(),
                           nlohmann::json{{"email", email}, {"password", "secret-123"}, {"returnSecureToken", true}}.dump(),
                           "application/json");
        EXPECT_TRUE(r && r->status == 200) << (r ? r->body : "no answer");
        const auto j = nlohmann::json::parse(r ? r->body : "{}", nullptr, false);
        uid = j.value("localId", "");
        return j.value("idToken", "");
    }
    RoomsProcess::Options WithCloud(nlohmann::json more = nlohmann::json::object()) {
        nlohmann::json s = {{"jwksUrl", cloud.BaseUrl() + "/v1/jwks"},
                            {"tokenIssuer", "citybus-cloud/citybus-local"},
                            {"tokenAudience", "citybus-local"}};
        s.update(more);
        RoomsProcess::Options o;
        o.settings = s;
        o.environment = {"CITYBUS_IDENTITY_CREDENTIAL=" + cloud.AdminCredential()};
        return o;
    }
    // The username index entry the licence card writes: `name` belongs to `owner`.
    void ClaimUsername(const std::string& name, const std::string& owner) {
        httplib::Client http("127.0.0.1", cloud.Port());
        auto r = http.Put("/usernames/" + name + ".json?auth=" + cloud.AdminCredential(), nlohmann::json(owner).dump(),
                          "application/json");
        ASSERT_TRUE(r && r->status == 200) << name << ": " << (r ? r->body : "no answer");
    }

    CloudProcess cloud;
    std::string uid;
};

TEST_F(RoomsCloudTest, TheIdentityServicesOwnTokensAreAcceptedAndOthersAreNot) {
    RoomsProcess rooms(WithCloud());
    const std::string token = SignUp("ada@example.com");
    ASSERT_FALSE(token.empty());
    for (const auto& [what, t, accepted] : std::vector<std::tuple<std::string, std::string, bool>>{
             {"the cloud's token", token, true}, {"a token of another key", rooms.Tokens().Token(uid), false}}) {
        RoomClient client;
        RoomsRecorder rec(client);
        client.SetIdToken(t);
        client.SetNickname("ada");
        client.SetAppVersion("1.0.0");
        client.ConnectUsingSettings(rooms.Settings());
        ASSERT_TRUE(PumpUntil([&] { return rec.Saw("connected") || rec.SawPrefix("disconnected"); }, 10)) << what;
        EXPECT_EQ(rec.Saw("connected"), accepted) << what;
        if (accepted) {
            client.JoinLobby();
            ASSERT_TRUE(PumpUntil([&] { return client.InLobby(); })) << what;
        }
    }
}

TEST_F(RoomsCloudTest, ADeletedAccountOrAChangedPasswordEndsTheSessionAndItsTokensAreRefused) {
    // No identityUrl: the cloud that publishes the keys is asked by default.
    RoomsProcess rooms(WithCloud({{"sessionCheckSeconds", 1}}));
    httplib::Client http("127.0.0.1", cloud.Port());
    const auto post = [&](const std::string& op, const nlohmann::json& body) {
        auto r = http.Post("/v1/accounts:" + op + "?key=" + cloud.ApiKey(), body.dump(), "application/json");
        EXPECT_TRUE(r && r->status == 200) << op << ": " << (r ? r->body : "no answer");
        return nlohmann::json::parse(r ? r->body : "{}", nullptr, false);
    };
    struct Case {
        const char* what;
        // Revokes the token's session; returns a token that must still be welcomed, if any.
        std::function<std::string(const std::string& token)> revoke;
    };
    const std::vector<Case> cases = {
        {"deleted", [&](const std::string& t) { post("delete", {{"idToken", t}}); return std::string(); }},
        {"new password",
         [&](const std::string& t) {
             return post("update", {{"idToken", t}, {"password", "other-456"}, {"returnSecureToken", true}})
                 .value("idToken", "");
         }},
    };
    const auto join = [&](const std::string& token, RoomClient& client) {
        client.SetIdToken(token);
        client.SetNickname("p");
        client.SetAppVersion("1.0.0");
        client.ConnectUsingSettings(rooms.Settings());
    };
    for (const auto& c : cases) {
        const std::string token = SignUp(std::string(c.what).substr(0, 3) + "@example.com");
        RoomClient player;
        RoomsRecorder rec(player);
        join(token, player);
        ASSERT_TRUE(PumpUntil([&] { return player.IsConnectedAndReady(); }, 10)) << c.what;
        const std::string fresh = c.revoke(token);
        ASSERT_TRUE(PumpUntil([&] { return rec.SawPrefix("disconnected"); }, 10)) << c.what;
        EXPECT_EQ(rec.cause, rooms::Cause::Refused) << c.what;

        RoomClient again;
        RoomsRecorder againRec(again);
        join(token, again);
        ASSERT_TRUE(PumpUntil([&] { return againRec.SawPrefix("disconnected"); }, 10)) << c.what;
        EXPECT_EQ(again.LastError(), rooms::Error::TokenInvalid) << c.what;
        EXPECT_FALSE(againRec.Saw("connected")) << c.what;
        if (!fresh.empty()) {
            RoomClient renewed;
            join(fresh, renewed);
            EXPECT_TRUE(PumpUntil([&] { return renewed.IsConnectedAndReady(); }, 10)) << c.what << ": the new token";
        }
    }
}

TEST_F(RoomsCloudTest, TheSessionsEndpointAnswersOnlyTheAdminCredential) {
    const std::string token = SignUp("eve@example.com");
    httplib::Client http("127.0.0.1", cloud.Port());
    const std::string body = nlohmann::json{{"uids", {uid, "nobody"}}}.dump();
    struct Case {
        const char* what;
        std::string query;
        std::string body;
        int status;
    };
    const std::vector<Case> cases = {
        {"no credential", "", body, 401},
        {"the API key", "?key=" + cloud.ApiKey(), body, 401},
        {"a wrong credential", "?auth=" + cloud.AdminCredential() + "x", body, 401},
        {"not a list", "?auth=" + cloud.AdminCredential(), R"({"uids":"x"})", 400},
        {"the credential", "?auth=" + cloud.AdminCredential(), body, 200},
    };
    for (const auto& c : cases) {
        auto r = http.Post("/admin/sessions" + c.query, c.body, "application/json");
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, c.status) << c.what;
        if (c.status != 200) {
            EXPECT_EQ(r->body.find(uid), std::string::npos) << c.what;
            continue;
        }
        const auto j = nlohmann::json::parse(r->body);
        EXPECT_TRUE(j["sessions"][uid]["exists"].get<bool>());
        EXPECT_FALSE(j["sessions"]["nobody"]["exists"].get<bool>());
    }
}

TEST_F(RoomsCloudTest, ThePresenceNodeOfAPlayerWhoseAppDiedIsDroppedAndOnlyThat) {
    const std::string deadToken = SignUp("ben@example.com");
    const std::string dead = uid;
    const std::string liveToken = SignUp("cy@example.com");
    const std::string live = uid;
    RoomsProcess::Options o = WithCloud({{"presenceDatabaseUrl", cloud.BaseUrl()}, {"presenceGraceMs", 300}});
    o.environment.push_back("CITYBUS_PRESENCE_CREDENTIAL=" + cloud.AdminCredential());
    RoomsProcess rooms(o);
    httplib::Client http("127.0.0.1", cloud.Port());
    const auto node = [&](const std::string& who) {
        auto r = http.Get("/mp/" + who + ".json?auth=" + cloud.AdminCredential());
        return r ? r->body : std::string("no answer");
    };
    for (const auto& who : {dead, live}) {
        auto r = http.Put("/mp/" + who + ".json?auth=" + cloud.AdminCredential(), "\"someone\"", "application/json");
        ASSERT_TRUE(r && r->status == 200);
    }
    ClaimUsername("Ben", dead);
    ClaimUsername("Cy", live);
    std::vector<std::unique_ptr<RoomClient>> clients;
    for (const auto& [token, name] : {std::pair{deadToken, "Ben"}, std::pair{liveToken, "Cy"}}) {
        auto c = std::make_unique<RoomClient>();
        c->SetIdToken(token);
        c->SetNickname(name);
        c->SetAppVersion("1.0.0");
        c->ConnectUsingSettings(rooms.Settings());
        ASSERT_TRUE(PumpUntil([&] { return c->IsConnectedAndReady(); }, 10));
        clients.push_back(std::move(c));
    }
    clients[0]->AbandonConnection();  // killed: no goodbye, no quit step
    ASSERT_TRUE(PumpUntil([&] { return node(dead) == "null"; }, 10)) << node(dead);
    EXPECT_EQ(node(live), "\"someone\"");
}

TEST_F(RoomsCloudTest, PresenceNodesHeldByAKilledRoomServerAreDroppedByItsNextStart) {
    const std::string token = SignUp("dee@example.com");
    RoomsProcess::Options o = WithCloud({{"presenceDatabaseUrl", cloud.BaseUrl()}, {"presenceGraceMs", 300}});
    o.environment.push_back("CITYBUS_PRESENCE_CREDENTIAL=" + cloud.AdminCredential());
    RoomsProcess rooms(o);
    httplib::Client http("127.0.0.1", cloud.Port());
    ASSERT_TRUE(http.Put("/mp/" + uid + ".json?auth=" + cloud.AdminCredential(), "\"dee\"", "application/json"));
    ClaimUsername("dee", uid);
    RoomClient client;
    client.SetIdToken(token);
    client.SetNickname("dee");
    client.SetAppVersion("1.0.0");
    client.ConnectUsingSettings(rooms.Settings());
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnectedAndReady(); }, 10));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    PumpUntil([&] { return std::chrono::steady_clock::now() > until; });  // long enough to be kept
    rooms.Process().Kill();  // the player's connection dies with it, and nobody says goodbye
    client.AbandonConnection();
    rooms.Process().Restart();
    const auto node = [&] {
        auto r = http.Get("/mp/" + uid + ".json?auth=" + cloud.AdminCredential());
        return r ? r->body : std::string("no answer");
    };
    EXPECT_TRUE(PumpUntil([&] { return node() == "null"; }, 10)) << node();
}

TEST_F(RoomsCloudTest, ANicknameIsWelcomedOnlyAsItsAccountsOwnUsername) {
    const std::string adaToken = SignUp("ada@example.com");
    const std::string ada = uid;
    const std::string bobToken = SignUp("bob@example.com");
    ClaimUsername("Ada", ada);
    ClaimUsername("Боб", uid);
    RoomsProcess::Options o = WithCloud({{"presenceDatabaseUrl", cloud.BaseUrl()}});
    o.environment.push_back("CITYBUS_PRESENCE_CREDENTIAL=" + cloud.AdminCredential());
    RoomsProcess rooms(o);
    // The reverse entry is the player's own to write; only the index says whose a name is.
    httplib::Client http("127.0.0.1", cloud.Port());
    ASSERT_TRUE(http.Put("/uids/" + ada + ".json?auth=" + adaToken, "\"Боб\"", "application/json"));
    struct Case {
        const char* what;
        std::string token;
        std::string nickname;
        bool welcomed;
    };
    const std::vector<Case> cases = {
        {"its own name", adaToken, "Ada", true},
        {"its own name in another script", bobToken, "Боб", true},
        {"another player's name", adaToken, "Боб", false},
        {"a name nobody holds", adaToken, "Nobody", false},
        {"its own name in other letters", adaToken, "ada", false},
        {"a name that cannot be an index key", adaToken, "Ada/..", false},
    };
    for (const auto& c : cases) {
        RawPeer raw(rooms.Port());
        raw.Send(rooms::wire::Hello{c.token, "1.0.0", "eu", c.nickname});
        ASSERT_TRUE(PumpUntil([&] { return raw.Heard<rooms::wire::Welcome>() || raw.Disconnected(); }, 10)) << c.what;
        if (c.welcomed) {
            ASSERT_TRUE(raw.Heard<rooms::wire::Welcome>()) << c.what;
            EXPECT_EQ(raw.All<rooms::wire::Welcome>()[0].nickname, c.nickname) << c.what;
        } else {
            EXPECT_EQ(raw.Refusals(rooms::Error::BadName), 1) << c.what;
            EXPECT_FALSE(raw.Heard<rooms::wire::Welcome>()) << c.what;
        }
    }
}

}  // namespace
}  // namespace citybus::test
