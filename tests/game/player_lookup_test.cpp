#include <gtest/gtest.h>

#include <optional>

#include "game/GameSettings.h"
#include "game/player/NetworkUtils.h"
#include "tests/game/player_support.h"
#include "tests/support/TestServer.h"

namespace citybus::test {
namespace {

// The web lookups against a loopback stand-in whose answers each case chooses.
class WebLookupTest : public PlayerStateTest {
protected:
    void SetUp() override {
        PlayerStateTest::SetUp();
        server.emplace([this](const HttpExchange& ex) { return handler(ex); });
        game::GameSettings::Reload();
        game::GameSettings::Set("webLookupUrl", server->base());
    }
    void TearDown() override {
        server.reset();
        game::GameSettings::Reload();
        PlayerStateTest::TearDown();
    }

    std::function<ServerReply(const HttpExchange&)> handler;
    std::optional<LoopbackHttpServer> server;
};

// What the address echo sends decides whether the second lookup is asked at all.
TEST_F(WebLookupTest, OnlyAnAddressGoesIntoTheSecondLookup) {
    struct Case {
        const char* name;
        std::string echo;     // the plain-text public address
        std::string clientIp; // the client-IP JSON
        bool looksUp;
    };
    const Case cases[] = {
        {"IPv4", "203.0.113.7\n", R"({"ipString":"203.0.113.7"})", true},
        {"IPv6", "2001:db8::1", R"({"ipString":"2001:db8::1"})", true},
        {"a path", "1.2.3.4/../../admin", R"({"ipString":"1.2.3.4/../admin"})", false},
        {"a query", "1.2.3.4?x=1", R"({"ipString":"1.2.3.4&ipAddress=9.9.9.9"})", false},
        {"a host name", "example.org", R"({"ipString":"example.org"})", false},
        {"nothing", "", R"({"other":1})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handler = [&](const HttpExchange& ex) {
            if (ex.target == "/") return ServerReply{200, c.echo};
            if (ex.target == "/data/client-ip") return ServerReply{200, c.clientIp};
            if (ex.target.find("/json/") != std::string::npos) return ServerReply{200, R"({"city":"Lisbon"})"};
            return ServerReply{200, R"({"date":"05/08/2024"})"};
        };
        const size_t before = server->Requests().size();
        int geo = 0, time = 0, failures = 0;
        game::NetworkUtils::GetGeoInfo([&](const game::IpData& d) { geo += d.city == "Lisbon"; }, [&] { ++failures; });
        game::NetworkUtils::GetServerTime([&](const game::ServerTime&) { ++time; }, [&] { ++failures; });
        ASSERT_TRUE(PumpUntil([&] { return geo + time + failures == 2; }));
        EXPECT_EQ(geo + time, c.looksUp ? 2 : 0);
        EXPECT_EQ(server->Requests().size() - before, c.looksUp ? 4u : 2u) << "only the address echoes were asked";
    }
}

TEST_F(WebLookupTest, ALookupThatNeverAnswersFailsAfterItsTimeOut) {
    handler = [](const HttpExchange&) { return ServerReply{200, "203.0.113.7", std::chrono::milliseconds(60000)}; };
    bool failed = false, done = false;
    game::NetworkUtils::GetGeoInfo([&](const game::IpData&) { done = true; }, [&] { failed = true; });
    EXPECT_FALSE(PumpUntil([&] { return failed; }, game::NetworkUtils::kTimeout - 2)) << "gave up too early";
    EXPECT_TRUE(PumpUntil([&] { return failed; }, 6));
    EXPECT_FALSE(done);
}

}  // namespace
}  // namespace citybus::test
