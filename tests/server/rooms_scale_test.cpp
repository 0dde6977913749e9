// Several citybus-rooms processes sharing one Redis directory: one lobby, unique names, and a
// room created on one process joined through the other.
#include "tests/server/RoomsFixture.h"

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

}  // namespace
}  // namespace citybus::test
