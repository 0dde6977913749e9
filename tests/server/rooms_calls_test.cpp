// Remote calls, networked objects, the room-wide scene load, liveness and identity, end to end.
#include <chrono>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "packages/rooms/RoomConnection.h"
#include "tests/server/RoomsFixture.h"

namespace citybus::test {
namespace {

using rooms::Args;
using rooms::CallInfo;
using rooms::NetView;
using rooms::Target;

struct Heard {
    std::int32_t sender;
    std::int64_t n;
    std::uint64_t seq;
    bool local;
};

// A scene-placed view with a fixed id, one per client (as each device has its own scene).
NetView* SceneView(RoomClient& c, std::vector<Heard>& log, std::int32_t id = 7) {
    auto* go = engine::GameObject::Create("view");
    auto* v = go->AddComponent<NetView>();
    v->viewId = id;
    c.RegisterSceneView(v);
    v->On("N", [&log](const CallInfo& info, const Args& a) {
        log.push_back({info.senderActor, std::get<std::int64_t>(a.at(0)), info.sequence, info.local});
    });
    return v;
}

TEST_F(RoomsTest, OneSendersCallsArriveInOrderAndEveryoneAgreesOnTheRoomOrder) {
    Peer& a = InRoom("u1", "R", true);
    Peer& b = InRoom("u2", "R", false);
    Peer& c = InRoom("u3", "R", false);
    std::vector<Heard> atA, atB, atC;
    SceneView(*a.client, atA);
    SceneView(*b.client, atB);
    SceneView(*c.client, atC);
    constexpr int kEach = 150;
    for (int i = 0; i < kEach; ++i) {
        a->Call(7, "N", Target::All, {std::int64_t{i}});
        ASSERT_FALSE(atA.empty());
        EXPECT_TRUE(atA.back().local && atA.back().n == i);  // the sender's own handler ran before the send returned
        b->Call(7, "N", Target::Others, {std::int64_t{i}});
        if (i % 10 == 0) engine::MainLoop::Step();  // let the two streams interleave
    }
    ASSERT_TRUE(Wait([&] { return atC.size() == 2 * kEach && atA.size() == 2 * kEach && atB.size() == kEach; }, 10))
        << atA.size() << " " << atB.size() << " " << atC.size();
    EXPECT_EQ(std::count_if(atB.begin(), atB.end(), [](const Heard& h) { return h.local; }), 0);  // Others skips the sender

    std::map<std::int32_t, std::int64_t> next;
    std::map<std::pair<std::int32_t, std::int64_t>, std::uint64_t> seqAtC;
    std::uint64_t last = 0;
    for (const Heard& h : atC) {
        EXPECT_EQ(h.n, next[h.sender]++) << "from " << h.sender;
        EXPECT_GT(h.seq, last);
        last = h.seq;
        seqAtC[{h.sender, h.n}] = h.seq;
    }
    for (const Heard& h : atA) {
        if (h.local) continue;
        EXPECT_EQ(h.seq, (seqAtC[{h.sender, h.n}])) << "a and c disagree on the order";
    }
    for (const Heard& h : atB) EXPECT_EQ(h.seq, (seqAtC[{h.sender, h.n}])) << "b and c disagree on the order";
}

TEST_F(RoomsTest, ArgumentsKeepTheirKindsAndAFourMegabyteCallArrivesWhole) {
    Peer& a = InRoom("u1", "R", true);
    Peer& b = InRoom("u2", "R", false);
    std::vector<Heard> unused;
    SceneView(*a.client, unused);
    Args got;
    CallInfo from;
    NetView* v = SceneView(*b.client, unused);
    v->On("AddDataRPC", [&](const CallInfo& info, const Args& args) {
        from = info;
        got = args;
    });
    rooms::Bytes body(4 * 1024 * 1024);
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 7919) >> 3);
    const rooms::Bytes glass(300 * 1024, 'g');
    const Args sent = {std::int64_t{1}, std::string("nick-u1"), body, glass, 0.25, true};
    a->Call(7, "AddDataRPC", Target::All, sent);
    ASSERT_TRUE(Wait([&] { return !got.empty(); }, 20));
    EXPECT_EQ(got, sent);
    EXPECT_EQ(from.senderActor, 1);
    EXPECT_EQ(from.senderName, "nick-u1");  // stamped by the server, not taken from the caller
}

TEST_F(RoomsTest, ASpawnReachesAPlayerOnlyAfterItsSceneLoadAndLeavesWithItsOwner) {
    int builds = 0;
    engine::SceneManager::RegisterScene("Race MP", [&](engine::Scene) { ++builds; });
    Peer& host = InRoom("u1", "R", true);
    Peer& guest = InRoom("u2", "R", false);
    host.client->automaticallySyncScene = true;
    guest.client->automaticallySyncScene = true;
    struct Made {
        int buildsSeen;
        bool stillLoading;
    };
    std::vector<Made> atGuest;
    host->RegisterTemplate("bus1MP", [](engine::GameObject&) {});
    guest->RegisterTemplate("bus1MP", [&](engine::GameObject&) { atGuest.push_back({builds, guest->IsLoadingLevel()}); });

    ASSERT_TRUE(host->LoadLevel("Race MP"));
    NetView* mine = host->Instantiate("bus1MP", {1, 2, 3}, {});
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(mine->IsMine());
    const std::int32_t id = mine->viewId;
    ASSERT_TRUE(Wait([&] { return guest->FindView(id) != nullptr; }));
    ASSERT_EQ(atGuest.size(), 1u);
    EXPECT_EQ(atGuest[0].buildsSeen, 2);  // both loads done, the guest's included
    EXPECT_FALSE(atGuest[0].stillLoading);
    NetView* theirs = guest->FindView(id);
    EXPECT_FALSE(theirs->IsMine());
    EXPECT_EQ(theirs->ownerActor, 1);
    EXPECT_FLOAT_EQ(theirs->transform()->position().y, 2);

    // A latecomer, still in another scene, follows the room's scene and then meets the bus already there.
    engine::SceneManager::RegisterScene("Menu", [](engine::Scene) {});
    engine::SceneManager::LoadScene("Menu");
    engine::MainLoop::Step(2);
    Peer& late = Connect("u3");
    late.client->automaticallySyncScene = true;
    int lateBuilds = -1;
    late->RegisterTemplate("bus1MP", [&](engine::GameObject&) { lateBuilds = builds; });
    late->JoinRoom("R");
    ASSERT_TRUE(Wait([&] { return late->FindView(id) != nullptr; }));
    EXPECT_EQ(lateBuilds, 3);

    host->LeaveRoom();
    ASSERT_TRUE(Wait([&] { return late.rec->Saw("left 1"); }));
    EXPECT_EQ(late->FindView(id), nullptr);
}

TEST_F(RoomsTest, OwnerPosesStreamToTheOthers) {
    Peer& host = InRoom("u1", "R", true);
    Peer& guest = InRoom("u2", "R", false);
    host->RegisterTemplate("bus", [](engine::GameObject&) {});
    guest->RegisterTemplate("bus", [](engine::GameObject&) {});
    NetView* mine = host->Instantiate("bus", {}, {});
    ASSERT_NE(mine, nullptr);
    mine->streamPose = true;
    mine->sendRate = 20;
    ASSERT_TRUE(Wait([&] { return guest->FindView(mine->viewId) != nullptr; }));
    NetView* remote = guest->FindView(mine->viewId);
    remote->streamPose = true;
    mine->transform()->set_position({10, 0, -4});
    ASSERT_TRUE(Wait([&] { return remote->transform()->position().x == 10; }));
    EXPECT_FLOAT_EQ(remote->transform()->position().z, -4);
}

TEST_F(RoomsTest, ASilentClientIsReportedAsLeftWithinTheTimeout) {
    Peer& host = InRoom("u1", "R", true);
    Peer& doomed = InRoom("u2", "R", false);
    doomed->AbandonConnection();
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(Wait([&] { return host.rec->Saw("left 2"); }, 10));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(took, 6.0) << "the peer timeout is 1.5 s";
    EXPECT_EQ(host->CurrentRoom()->PlayerCount(), 1);
}

TEST_F(RoomsTest, BadIdTokensAreRefused) {
    struct Case {
        const char* what;
        std::string token;
        rooms::Error expected;
    };
    const std::vector<Case> cases = {
        {"forged", server->Tokens().Forged("u1"), rooms::Error::TokenInvalid},
        {"expired", server->Tokens().Token("u1", -120), rooms::Error::TokenExpired},
        {"garbage", "not.a.token", rooms::Error::TokenInvalid},
        {"empty", "", rooms::Error::TokenInvalid},
    };
    for (const auto& c : cases) {
        RoomClient client;
        RoomsRecorder rec(client);
        client.SetIdToken(c.token);
        client.SetNickname("x");
        client.SetAppVersion("1.0.0");
        client.ConnectUsingSettings(server->Settings());
        ASSERT_TRUE(Wait([&] { return rec.SawPrefix("disconnected"); })) << c.what;
        EXPECT_EQ(rec.cause, rooms::Cause::Refused) << c.what;
        EXPECT_EQ(client.LastError(), c.expected) << c.what;
        EXPECT_FALSE(rec.Saw("connected")) << c.what;
    }
}

TEST_F(RoomsTest, BadInputIsRefusedAndNeverReachesOtherPlayers) {
    Peer& host = InRoom("u1", "R", true);
    std::vector<Heard> heard;
    SceneView(*host.client, heard);
    int propertyEvents = 0;
    struct Counter : rooms::RoomCallbacks {
        int* n;
        void OnPlayerPropertiesUpdate(const rooms::Player&, const rooms::Props&) override { ++*n; }
    } counter;
    counter.n = &propertyEvents;
    host->AddCallbackTarget(&counter);

    RawPeer raw(server->Port());
    using namespace rooms::wire;
    // Before any hello, nothing but a hello is heard.
    raw.conn.Send(Encode(Call{7, "N", 0, {std::int64_t{1}}}), kReliableChannel);
    raw.conn.Send(Encode(Hello{server->Tokens().Token("evil"), "1.0.0", "eu", "evil"}), kReliableChannel);
    const std::string join = Encode(JoinRoom{"R", {}});
    raw.conn.Send(Encode(Call{7, "N", 0, {std::int64_t{2}}}), kReliableChannel);  // not in the room yet
    raw.conn.Send(join, kReliableChannel);
    const std::string call = Encode(Call{7, "N", 0, {std::int64_t{3}}});
    const std::vector<std::string> junk = {
        call.substr(0, call.size() / 2),                    // truncated
        std::string("\x92\xcc\xc8\x90", 4),                 // unknown type 200
        std::string("\xc1\xc1\xc1", 3),                     // not MessagePack at all
        Encode(Call{999999, "N", 0, {}}),                   // a view in no room of ours
        Encode(Call{7, std::string(100, 'm'), 0, {}}),      // a method name too long
        Encode(Welcome{"eu", "1.0.0", "u1", "forged"}),     // a server message
        Encode(SetPlayerProps{{{std::string(100, 'k'), "v"}}}),  // a key too long
        Encode(SetRoomProps{{{"Status", "hijacked"}}}),     // not the master
    };
    for (const auto& j : junk) raw.conn.Send(j, kReliableChannel);
    ASSERT_TRUE(Wait([&] { return host.rec->Saw("entered 2"); }));
    // A flood: more than the budget allows in a burst.
    for (int i = 0; i < 600; ++i)
        raw.conn.Send(Encode(SetPlayerProps{{{"IsReady", std::to_string(i)}}}), kReliableChannel);
    ASSERT_TRUE(Wait([&] { return raw.Refusals(rooms::Error::TooFast) > 0; }));
    engine::MainLoop::Step(20);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    engine::MainLoop::Step(20);

    EXPECT_TRUE(heard.empty()) << "a refused call reached a player";
    EXPECT_EQ(host->CurrentRoom()->Get("Status"), "");
    EXPECT_GT(propertyEvents, 0);
    EXPECT_LT(propertyEvents, 600) << "the flood went through whole";
    EXPECT_GE(raw.Refusals(rooms::Error::BadRequest), 4);
    EXPECT_EQ(raw.Refusals(rooms::Error::NotConnected), 1);
    EXPECT_EQ(raw.Refusals(rooms::Error::NotInRoom), 1);

    // The server is unharmed: a newcomer joins and talks as usual.
    Peer& guest = InRoom("u3", "R", false);
    std::vector<Heard> atGuest;
    SceneView(*guest.client, atGuest);
    host->Call(7, "N", Target::Others, {std::int64_t{42}});
    ASSERT_TRUE(Wait([&] { return !atGuest.empty(); }));
    EXPECT_EQ(atGuest[0].n, 42);
    host->RemoveCallbackTarget(&counter);
}

// The sender's own handler runs at once, but a call it makes there goes out after the call that
// ran it: the others hear them in the order they were made.
TEST_F(RoomsTest, ACallMadeByTheSendersOwnHandlerReachesTheOthersAfterIt) {
    Peer& a = InRoom("u1", "R", true);
    Peer& b = InRoom("u2", "R", false);
    std::vector<Heard> atA, atB;
    NetView* va = SceneView(*a.client, atA);
    NetView* vb = SceneView(*b.client, atB);
    RoomClient* sender = a.client.get();
    va->On("First", [sender](const CallInfo& info, const Args&) {
        if (info.local) sender->Call(7, "N", Target::All, {std::int64_t{2}});
    });
    vb->On("First", [&atB](const CallInfo& info, const Args&) {
        atB.push_back({info.senderActor, 1, info.sequence, info.local});
    });
    a->Call(7, "First", Target::All, {});
    ASSERT_EQ(atA.size(), 1u) << "the sender's handler ran before the send returned";
    ASSERT_TRUE(Wait([&] { return atB.size() == 2; }, 10)) << atB.size();
    EXPECT_EQ(atB[0].n, 1);
    EXPECT_EQ(atB[1].n, 2);
    EXPECT_LT(atB[0].seq, atB[1].seq);
}

}  // namespace
}  // namespace citybus::test
