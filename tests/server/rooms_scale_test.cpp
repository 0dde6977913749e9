// Several citybus-rooms processes sharing one Redis directory: one lobby, unique names, and a
// room created on one process joined through the other.
#include "tests/server/RoomsFixture.h"

#include <deque>

namespace citybus::test {
namespace {

TEST_F(RoomsTest, TwoProcessesShareOneLobbyThroughRedis) {
    if (!RedisProcess::Available()) GTEST_SKIP() << "redis-server is not installed: the shared directory is not tested";
    RedisProcess redis;
    RoomsProcess::Options oa, ob;
    oa.redisPort = ob.redisPort = redis.Port();
    oa.processId = "a";
    ob.processId = "b";
    RoomsProcess a(oa);
    ob.tokens = &a.Tokens();
    RoomsProcess b(ob);

    auto host = a.Bot("u1", "ada");
    RoomsRecorder hostRec(*host);
    RoomOptions o;
    o.maxPlayers = 3;
    o.customProperties = {{"Status", "In Lobby"}};
    o.propertiesListedInLobby = {"Status"};
    host->CreateRoom("Shared", o);
    ASSERT_TRUE(Wait([&] { return host->InRoom(); }));

    auto browser = b.Bot("u2", "ben");
    RoomsRecorder browserRec(*browser);
    browser->JoinLobby();
    ASSERT_TRUE(Wait([&] { return browser->CachedRooms().count("Shared") == 1; }));
    EXPECT_EQ(browser->CachedRooms().at("Shared").props.at("Status"), "In Lobby");
    EXPECT_TRUE(Wait([&] { return browser->CountOfPlayers() == 2; })) << browser->CountOfPlayers();

    // The name is taken everywhere.
    auto rival = b.Bot("u3", "cy");
    RoomsRecorder rivalRec(*rival);
    rival->CreateRoom("Shared", o);
    ASSERT_TRUE(Wait([&] { return rivalRec.SawPrefix("create failed"); }));
    EXPECT_EQ(rivalRec.error, rooms::Error::RoomExists);

    // Joined through b, played on a: the directory sends the client where the room lives.
    browser->JoinRoom("Shared");
    ASSERT_TRUE(Wait([&] { return browser->InRoom() && hostRec.Saw("entered 2"); }, 10));
    EXPECT_EQ(browser->CurrentRoom()->PlayerCount(), 2);
    EXPECT_EQ(browser->CurrentRoom()->masterActor, 1);
    EXPECT_FALSE(browserRec.SawPrefix("disconnected")) << "the move to the other process showed";

    // The room's end reaches the other process's lobby.
    rival->JoinLobby();
    ASSERT_TRUE(Wait([&] { return rival->CachedRooms().count("Shared") == 1; }));
    host->LeaveRoom();
    browser->LeaveRoom();
    ASSERT_TRUE(Wait([&] { return rivalRec.Saw("list Shared removed"); }));
}

// Two processes on one private Redis, with short leases.
class RoomsDirectoryTest : public RoomsTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (!RedisProcess::Available()) GTEST_SKIP() << "redis-server is not installed";
        redis = std::make_unique<RedisProcess>();
        RoomsProcess::Options oa, ob;
        oa.redisPort = ob.redisPort = redis->Port();
        oa.processId = "a";
        ob.processId = "b";
        oa.settings = ob.settings = {{"directoryLeaseMs", 1500}};
        a = std::make_unique<RoomsProcess>(oa);
        ob.tokens = &a->Tokens();
        b = std::make_unique<RoomsProcess>(ob);
    }
    void TearDown() override {
        if (redis) redis->Resume();
        clients.clear();
        a.reset();
        b.reset();
        redis.reset();
        EngineTest::TearDown();
    }
    struct Seat {
        std::unique_ptr<RoomClient> client;
        std::unique_ptr<RoomsRecorder> rec;
    };
    Seat& On(RoomsProcess& p, const std::string& uid) {
        Seat s;
        s.client = p.Bot(uid, "nick-" + uid);
        s.rec = std::make_unique<RoomsRecorder>(*s.client);
        seats.push_back(std::move(s));
        return seats.back();
    }
    std::unique_ptr<RedisProcess> redis;
    std::unique_ptr<RoomsProcess> a, b;
    std::deque<Seat> seats;
};

TEST_F(RoomsDirectoryTest, LiveRoomsComeBackAfterRedisRestartsEmpty) {
    Seat& host = On(*a, "u1");
    host.client->CreateRoom("Kept", Options(4));
    ASSERT_TRUE(Wait([&] { return host.client->InRoom(); }));
    redis->Process().Restart();  // keeps nothing: no snapshot, no log
    // Nothing about the room changes, yet it is listed again and its name is still taken.
    Seat& browser = On(*b, "u2");
    browser.client->JoinLobby();
    EXPECT_TRUE(Wait([&] { return browser.client->CachedRooms().count("Kept") == 1; }, 10));
    Seat& rival = On(*b, "u3");
    rival.client->CreateRoom("Kept", Options(4));
    ASSERT_TRUE(Wait([&] { return rival.rec->SawPrefix("create failed") || rival.client->InRoom(); }, 10));
    EXPECT_EQ(rival.rec->error, rooms::Error::RoomExists);
}

TEST_F(RoomsDirectoryTest, AStoppedRedisHoldsUpNoRoom) {
    Seat& host = On(*a, "u1");
    host.client->CreateRoom("R", Options(4));
    ASSERT_TRUE(Wait([&] { return host.client->InRoom(); }));
    Seat& guest = On(*a, "u2");
    guest.client->JoinRoom("R");
    ASSERT_TRUE(Wait([&] { return guest.rec->Saw("entered 1") || guest.client->InRoom(); }));
    std::vector<std::string> seen;
    struct Props : rooms::RoomCallbacks {
        std::vector<std::string>* seen;
        void OnPlayerPropertiesUpdate(const rooms::Player&, const rooms::Props& p) override {
            for (const auto& [k, v] : p) seen->push_back(v);
        }
    } props;
    props.seen = &seen;
    host.client->AddCallbackTarget(&props);
    Seat& looker = On(*a, "u4");  // a lobby on the same process, read every lobby interval
    looker.client->JoinLobby();
    ASSERT_TRUE(Wait([&] { return looker.client->InLobby(); }));
    redis->Pause();
    // One change after another, each waiting for the last: a loop stuck on Redis would take
    // seconds for each.
    for (int i = 0; i < 10; ++i) {
        guest.client->SetLocalPlayerProperties({{"Lap", std::to_string(i)}});
        ASSERT_TRUE(Wait([&] { return !seen.empty() && seen.back() == std::to_string(i); }, 2)) << i;
    }
    // A room of that process listed on the other goes on once Redis answers again.
    redis->Resume();
    Seat& browser = On(*b, "u3");
    browser.client->JoinLobby();
    EXPECT_TRUE(Wait([&] { return browser.client->CachedRooms().count("R") == 1; }, 10));
    host.client->RemoveCallbackTarget(&props);
}

TEST_F(RoomsDirectoryTest, TheRoomsOfAKilledProcessLeaveTheListsEvenWhenItRestartsOnItsPort) {
    Seat& host = On(*a, "u1");
    host.client->CreateRoom("Ghost", Options(4));
    ASSERT_TRUE(Wait([&] { return host.client->InRoom(); }));
    Seat& browser = On(*b, "u2");
    browser.client->JoinLobby();
    ASSERT_TRUE(Wait([&] { return browser.client->CachedRooms().count("Ghost") == 1; }));
    a->Process().Kill();
    a->Process().Restart();
    ASSERT_TRUE(Wait([&] { return browser.rec->Saw("list Ghost removed"); }, 10)) << "a dead run's room is still listed";
    Seat& fresh = On(*b, "u3");
    fresh.client->CreateRoom("Ghost", Options(4));
    EXPECT_TRUE(Wait([&] { return fresh.client->InRoom(); }, 5)) << "its name is still taken";
}

}  // namespace
}  // namespace citybus::test
