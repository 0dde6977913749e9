// The room service end to end: several clients against one server, each client's callbacks
// stepped on the test's main thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/server/RoomsFixture.h"

namespace citybus::test {
namespace {

using rooms::Error;

TEST_F(RoomsTest, RoomsAreListedAndJoinedWithinTheirRegionAndVersion) {
    Peer& host = Connect("u1", "jp");
    EXPECT_EQ(host->CloudRegion(), "jp");
    host->CreateRoom("Tokyo", Options(4, {{"Status", "In Lobby"}, {"Password", "pw"}, {"Hidden", "x"}},
                                      {"Status", "Password"}));
    ASSERT_TRUE(Wait([&] { return host.rec->Saw("joined"); }));
    EXPECT_EQ(host.rec->lines.front(), "created");
    EXPECT_TRUE(host->IsMasterClient());

    Peer& same = Connect("u2", "jp");
    Peer& otherRegion = Connect("u3", "eu");
    Peer& otherVersion = Connect("u4", "jp", "1.1");
    for (Peer* p : {&same, &otherRegion, &otherVersion}) (*p)->JoinLobby();
    ASSERT_TRUE(Wait([&] { return same.rec->Saw("list Tokyo") && otherRegion.rec->Saw("lobby") && otherVersion.rec->Saw("lobby"); }));
    const auto& row = same->CachedRooms().at("Tokyo");
    EXPECT_EQ(row.players, 1);
    EXPECT_EQ(row.maxPlayers, 4);
    EXPECT_EQ(row.props, (rooms::Props{{"Status", "In Lobby"}}));  // listed keys only, never the password
    // Online counts are per region and version too.
    EXPECT_TRUE(Wait([&] { return same->CountOfPlayers() == 2; })) << same->CountOfPlayers();

    otherRegion->JoinRoom("Tokyo");
    otherVersion->JoinRoom("Tokyo");
    ASSERT_TRUE(Wait([&] { return otherRegion.rec->SawPrefix("join failed") && otherVersion.rec->SawPrefix("join failed"); }));
    EXPECT_TRUE(otherRegion->CachedRooms().empty());
    EXPECT_EQ(otherRegion.rec->error, Error::RoomMissing);

    // The lobby hears of the second player, then of the room's end.
    host->LeaveRoom();
    ASSERT_TRUE(Wait([&] { return same.rec->Saw("list Tokyo removed"); }));
    EXPECT_TRUE(same->CachedRooms().empty());
}

TEST_F(RoomsTest, JoinsAndCreationsAreRefusedWithTheReason) {
    Peer& host = InRoom("u1", "Full", true, 2);
    InRoom("u2", "Full", false);
    Peer& closer = InRoom("u3", "Closed", true);
    closer->CloseRoom();
    ASSERT_TRUE(Wait([&] { return closer.rec->Saw("closed"); }));
    closer->SetRoomProperties({{"x", "1"}});  // closing is one-way: nothing reopens it
    struct Case {
        const char* what;
        bool create;
        std::string name;
        int max;
        Error expected;
    };
    const std::vector<Case> cases = {
        {"full", false, "Full", 0, Error::RoomFull},
        {"closed", false, "Closed", 0, Error::RoomClosed},
        {"missing", false, "Nowhere", 0, Error::RoomMissing},
        {"taken name", true, "Full", 4, Error::RoomExists},
        {"one player", true, "Tiny", 1, Error::BadMaxPlayers},
        {"eleven players", true, "Huge", 11, Error::BadMaxPlayers},
        {"blank name", true, "", 4, Error::BadName},
    };
    for (const auto& c : cases) {
        Peer& p = Connect(std::string("x-") + c.what);
        c.create ? p->CreateRoom(c.name, Options(c.max)) : p->JoinRoom(c.name);
        ASSERT_TRUE(Wait([&] { return p.rec->SawPrefix(c.create ? "create failed" : "join failed"); })) << c.what;
        EXPECT_EQ(p.rec->error, c.expected) << c.what;
        EXPECT_FALSE(p->InRoom()) << c.what;
        // Refused, but still connected and free to try elsewhere.
        EXPECT_TRUE(p->IsConnectedAndReady()) << c.what;
    }
    EXPECT_EQ(host->CurrentRoom()->PlayerCount(), 2);
}

TEST_F(RoomsTest, ThePasswordAdmitsButNoClientEverSeesIt) {
    Peer& host = Connect("u1");
    host->CreateRoom("Locked", Options(4, {{"Password", "Secret 1"}, {"IsPrivate", "true"}}, {"IsPrivate", "Password"}));
    ASSERT_TRUE(Wait([&] { return host->InRoom(); }));
    EXPECT_EQ(host->CurrentRoom()->Get("Password"), "");
    EXPECT_EQ(host->CurrentRoom()->Get("IsPrivate"), "true");

    for (const std::string typed : {"secret 1", "Secret 1 ", ""}) {
        Peer& wrong = Connect("wrong" + typed);
        wrong->SetLocalPlayerProperties({{"JoinPassword", typed}});
        wrong->JoinRoom("Locked");
        ASSERT_TRUE(Wait([&] { return wrong.rec->SawPrefix("join failed"); })) << typed;
        EXPECT_EQ(wrong.rec->error, Error::WrongPassword) << typed;
    }

    Peer& guest = Connect("u2");
    guest->SetLocalPlayerProperties({{"JoinPassword", "Secret 1"}, {"Bus", "bus3"}});
    guest->JoinRoom("Locked");
    ASSERT_TRUE(Wait([&] { return guest.rec->Saw("player 2 JoinPassword="); }));
    ASSERT_TRUE(Wait([&] { return host.rec->Saw("entered 2"); }));
    // Properties sent with the join were in place when the host met the player; the typed text was not.
    const rooms::Player* seen = host->CurrentRoom()->GetPlayer(2);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->Get("Bus"), "bus3");
    EXPECT_EQ(seen->Get("JoinPassword"), "");
    EXPECT_EQ(guest->CurrentRoom()->Get("Password"), "");

    // A new password from the master is kept by the server alone.
    host->SetRoomProperties({{"Password", "other"}, {"Status", "In Game"}});
    ASSERT_TRUE(Wait([&] { return guest.rec->Saw("room Status=In Game"); }));
    EXPECT_FALSE(guest.rec->SawPrefix("room Password"));
    EXPECT_FALSE(host.rec->SawPrefix("room Password"));
}

TEST_F(RoomsTest, OnlyTheMasterWritesTheRoomAndEachPlayerOnlyItself) {
    Peer& host = InRoom("u1", "R", true);
    Peer& guest = InRoom("u2", "R", false);
    guest->SetRoomProperties({{"Status", "In Game"}});
    guest->CloseRoom();
    guest->LoadLevel("Race MP");  // refused locally: not the master
    guest.client->enableCloseConnection = true;
    EXPECT_FALSE(guest->CloseConnection(1));
    ASSERT_TRUE(Wait([&] { return guest.rec->lines.size() >= 2 && guest.rec->SawPrefix("refused"); }));
    EXPECT_EQ(guest.rec->error, Error::NotMaster);
    guest->SetLocalPlayerProperties({{"IsReady", "true"}});
    ASSERT_TRUE(Wait([&] { return host.rec->Saw("player 2 IsReady=true"); }));
    EXPECT_EQ(host->CurrentRoom()->Get("Status"), "");
    EXPECT_TRUE(host->CurrentRoom()->isOpen);
    EXPECT_FALSE(host.rec->SawPrefix("room "));
}

TEST_F(RoomsTest, AKickedPlayerHearsItBeforeItsConnectionCloses) {
    Peer& host = InRoom("u1", "R", true);
    Peer& victim = InRoom("u2", "R", false);
    Peer& witness = InRoom("u3", "R", false);
    host.client->enableCloseConnection = true;
    ASSERT_TRUE(host->CloseConnection(2));
    ASSERT_TRUE(Wait([&] { return victim.rec->SawPrefix("disconnected") && witness.rec->Saw("left 2") && host.rec->Saw("left 2"); }));
    const auto& l = victim.rec->lines;
    const auto kicked = std::find(l.begin(), l.end(), "player 2 Kicked=true");
    const auto gone = std::find(l.begin(), l.end(), "disconnected kicked");
    ASSERT_NE(kicked, l.end());
    ASSERT_NE(gone, l.end());
    EXPECT_LT(kicked, gone);
    EXPECT_EQ(victim->LocalPlayer().Get("Kicked"), "true");  // still readable when the room is left
    EXPECT_EQ(host->CurrentRoom()->PlayerCount(), 2);
}

TEST_F(RoomsTest, TheLowestActorBecomesMasterBeforeAnyLaterEvent) {
    Peer& first = InRoom("u1", "R", true, 5);
    Peer& second = InRoom("u2", "R", false);
    Peer& third = InRoom("u3", "R", false);
    Peer& fourth = InRoom("u4", "R", false);
    second->LeaveRoom();  // actor 2 gone: 3 is now the lowest after 1
    ASSERT_TRUE(Wait([&] { return fourth.rec->Saw("left 2"); }));
    first->LeaveRoom();
    ASSERT_TRUE(Wait([&] { return third->IsMasterClient(); }));
    third->SetLocalPlayerProperties({{"IsReady", "true"}});  // the new master's first act
    ASSERT_TRUE(Wait([&] { return fourth.rec->Saw("player 3 IsReady=true"); }));
    const auto& l = fourth.rec->lines;
    const auto master = std::find(l.begin(), l.end(), "master 3");
    ASSERT_NE(master, l.end());
    EXPECT_LT(master, std::find(l.begin(), l.end(), "left 1"));
    EXPECT_LT(master, std::find(l.begin(), l.end(), "player 3 IsReady=true"));
    EXPECT_TRUE(third->IsMasterClient());
    EXPECT_EQ(fourth->MasterClient()->actorNumber, 3);
}

}  // namespace
}  // namespace citybus::test
