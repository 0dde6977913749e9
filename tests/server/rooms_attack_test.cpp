// The room service against clients that mean harm: what it refuses, whom it disconnects, and that
// everyone else is still served afterwards.
#include <chrono>
#include <cmath>
#include <limits>
#include <set>

#include <enet/enet.h>

#include "engine/core/GameObject.h"
#include "server/rooms/protocol/Enet.h"

#include "tests/server/RoomsFixture.h"

namespace citybus::test {
namespace {

using namespace rooms::wire;

// A process sharing a private Redis directory, as several room processes would.
class RoomsRedisTest : public RoomsTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (!RedisProcess::Available()) GTEST_SKIP() << "no redis-server on this machine";
        redis = std::make_unique<RedisProcess>();
        RoomsProcess::Options o;
        o.redisPort = redis->Port();
        server = std::make_unique<RoomsProcess>(o);
    }
    std::unique_ptr<RedisProcess> redis;
};

// A raw client whose hello was accepted.
std::unique_ptr<RawPeer> Welcomed(RoomsServer& server, const std::string& uid) {
    auto raw = std::make_unique<RawPeer>(server.Port());
    raw->Send(Hello{server.Tokens().Token(uid), "1.0.0", "eu", "nick-" + uid});
    EXPECT_TRUE(PumpUntil([&] { return raw->Heard<Welcome>(); })) << uid;
    return raw;
}

TEST_F(RoomsRedisTest, TextThatIsNotUtf8IsRefusedAtTheDoorAndTheProcessLivesOn) {
    const std::string bad = "caf\xc3\x28 \xff";
    struct Case {
        const char* what;
        bool hello;  // refused as a hello: the connection ends
        std::function<std::string(const RoomsTokens&)> message;
    };
    const std::vector<Case> cases = {
        {"app version", true, [&](const RoomsTokens& t) { return Encode(Hello{t.Token("a"), bad, "eu", "a"}); }},
        {"nickname", true, [&](const RoomsTokens& t) { return Encode(Hello{t.Token("b"), "1.0.0", "eu", bad}); }},
        {"listed room property", false,
         [&](const RoomsTokens&) { return Encode(CreateRoom{"R1", 4, true, true, {{"Status", bad}}, {"Status"}, {}}); }},
        {"room name", false, [&](const RoomsTokens&) { return Encode(CreateRoom{bad, 4, true, true, {}, {}, {}}); }},
        {"property key", false,
         [&](const RoomsTokens&) { return Encode(CreateRoom{"R2", 4, true, true, {{bad, "x"}}, {bad}, {}}); }},
        {"call argument", false, [&](const RoomsTokens&) { return Encode(Call{7, "N", 0, {bad}}); }},
    };
    for (const auto& c : cases) {
        std::unique_ptr<RawPeer> raw;
        if (c.hello) {
            raw = std::make_unique<RawPeer>(server->Port());
        } else {
            raw = Welcomed(*server, std::string("w-") + c.what);
        }
        raw->conn.Send(c.message(server->Tokens()), kReliableChannel);
        ASSERT_TRUE(Wait([&] { return raw->Refusals(rooms::Error::BadRequest) > 0; })) << c.what;
        if (c.hello) {
            ASSERT_TRUE(Wait([&] { return raw->Disconnected(); })) << c.what;
            EXPECT_EQ(raw->Cause(), static_cast<std::uint32_t>(Cause::Refused)) << c.what;
            EXPECT_FALSE(raw->Heard<Welcome>()) << c.what;
        }
    }
    // Nothing of it was stored, and the process serves newcomers as before.
    Peer& host = InRoom("u1", "Fine", true);
    Peer& browser = Connect("u2");
    browser->JoinLobby();
    ASSERT_TRUE(Wait([&] { return browser.rec->Saw("list Fine"); }));
    EXPECT_EQ(browser->CachedRooms().size(), 1u);
    EXPECT_TRUE(host->InRoom());
}

TEST_F(RoomsTest, ACallNoClientCouldTakeIsNotRelayedAndItsSenderHears) {
    Peer& host = InRoom("u1", "R", true);
    auto raw = Welcomed(*server, "big");
    raw->Send(JoinRoom{"R", {}});
    ASSERT_TRUE(Wait([&] { return raw->Heard<Joined>(); }));
    // As large as a client may send: relayed, the sender's name and the sequence number would
    // make it larger than any client accepts.
    constexpr std::size_t kLimit = 8u * 1024 * 1024;
    Bytes body(kLimit - 64);
    body.resize(body.size() + kLimit - Encode(Call{7, "N", 0, {body}}).size());
    const std::string call = Encode(Call{7, "N", 0, {body}});
    ASSERT_EQ(call.size(), kLimit);
    raw->conn.Send(call, kReliableChannel);
    ASSERT_TRUE(Wait([&] { return raw->Refusals(rooms::Error::TooLarge) > 0; }, 20));

    // The room carries on: a call of a normal size reaches the host, which was never cut off.
    std::vector<std::int64_t> heard;
    auto* go = engine::GameObject::Create("view");
    auto* v = go->AddComponent<rooms::NetView>();
    v->viewId = 7;
    host->RegisterSceneView(v);
    v->On("N", [&](const rooms::CallInfo&, const rooms::Args& a) { heard.push_back(std::get<std::int64_t>(a.at(0))); });
    raw->Send(Call{7, "N", 0, {std::int64_t{5}}});
    ASSERT_TRUE(Wait([&] { return !heard.empty(); }, 10));
    EXPECT_EQ(heard, (std::vector<std::int64_t>{5}));
    EXPECT_TRUE(host->InRoom());
}

TEST_F(RoomsTest, LobbyRowsAreBoundedAndALongRoomListArrivesInPages) {
    struct Case {
        const char* what;
        rooms::Props props;
        std::vector<std::string> listed;
        bool accepted;
    };
    rooms::Props many;
    std::vector<std::string> manyKeys;
    for (int i = 0; i < 64; ++i) {
        many["K" + std::to_string(i)] = std::string(4000, 'v');
        manyKeys.push_back("K" + std::to_string(i));
    }
    const std::vector<Case> cases = {
        {"64 listed keys of 4000 bytes", many, manyKeys, false},
        {"one listed key of 5000 bytes", {{"Status", std::string(5000, 's')}}, {"Status"}, false},
        {"many keys, one listed", many, {"K1"}, true},
        {"a listed key near the cap", {{"Status", std::string(4000, 's')}}, {"Status"}, true},
    };
    std::vector<std::unique_ptr<RawPeer>> hosts;
    std::set<std::string> created;
    for (const auto& c : cases) {
        hosts.push_back(Welcomed(*server, std::string("h-") + c.what));
        hosts.back()->Send(CreateRoom{c.what, 4, true, true, c.props, c.listed, {}});
        ASSERT_TRUE(Wait([&] { return hosts.back()->Heard<Joined>() || hosts.back()->Heard<Failed>(); })) << c.what;
        EXPECT_EQ(hosts.back()->Heard<Joined>(), c.accepted) << c.what;
        if (c.accepted) {
            created.insert(c.what);
        } else {
            EXPECT_EQ(hosts.back()->Refusals(rooms::Error::TooLarge), 1) << c.what;
        }
    }
    // Enough rooms with full rows that the list is several pages long.
    for (int i = 0; i < 40; ++i) {
        const std::string name = "Room " + std::to_string(i);
        hosts.push_back(Welcomed(*server, "host" + std::to_string(i)));
        hosts.back()->Send(CreateRoom{name, 4, true, true, {{"Status", std::string(4000, 'a' + i % 26)}}, {"Status"}, {}});
        created.insert(name);
    }
    ASSERT_TRUE(Wait([&] {
        return std::all_of(hosts.end() - 40, hosts.end(), [](auto& h) { return h->template Heard<Joined>(); });
    }));
    auto browser = Welcomed(*server, "browser");
    browser->Send(JoinLobby{true});
    std::set<std::string> listed;
    ASSERT_TRUE(Wait([&] {
        listed.clear();
        for (const auto& page : browser->All<RoomList>())
            for (const auto& row : page.rooms) listed.insert(row.name);
        return listed.size() >= created.size();
    }, 10)) << listed.size() << " of " << created.size();
    EXPECT_EQ(listed, created);
    const auto pages = browser->All<RoomList>();
    EXPECT_GT(pages.size(), 1u);
    for (const auto& page : pages) EXPECT_LE(Encode(page).size(), 80u * 1024);
}

TEST_F(RoomsTest, PasswordGuessingLocksTheAccountOutOfPasswordRooms) {
    Peer& host = Connect("u1");
    host->CreateRoom("Locked", Options(4, {{"Password", "right"}}));
    ASSERT_TRUE(Wait([&] { return host->InRoom(); }));
    auto guesser = Welcomed(*server, "guesser");
    for (int i = 0; i < 20; ++i) guesser->Send(JoinRoom{"Locked", {{"JoinPassword", "guess" + std::to_string(i)}}});
    ASSERT_TRUE(Wait([&] { return guesser->All<Failed>().size() == 20; }));
    EXPECT_GT(guesser->Refusals(rooms::Error::TooFast), 0);
    // Locked: even the right password is refused now, on this connection and on a new one.
    guesser->Send(JoinRoom{"Locked", {{"JoinPassword", "right"}}});
    ASSERT_TRUE(Wait([&] { return guesser->All<Failed>().size() == 21; }));
    EXPECT_EQ(guesser->All<Failed>().back().code, static_cast<std::uint32_t>(rooms::Error::TooFast));
    EXPECT_FALSE(guesser->Heard<Joined>());
    auto again = Welcomed(*server, "guesser");
    again->Send(JoinRoom{"Locked", {{"JoinPassword", "right"}}});
    ASSERT_TRUE(Wait([&] { return again->Heard<Failed>(); }));
    EXPECT_EQ(again->Refusals(rooms::Error::TooFast), 1);
    // Another account with the password is let in.
    auto friendly = Welcomed(*server, "friend");
    friendly->Send(JoinRoom{"Locked", {{"JoinPassword", "right"}}});
    EXPECT_TRUE(Wait([&] { return friendly->Heard<Joined>(); }));
}

TEST_F(RoomsTest, NicknamesComeFromTheAccountAndHideNothing) {
    struct Case {
        const char* what;
        std::string token;
        std::string nickname;
        std::string welcomedAs;  // empty: refused as a bad name
    };
    const RoomsTokens& t = server->Tokens();
    const std::vector<Case> cases = {
        {"plain", t.Token("a"), "Ada", "Ada"},
        {"letters of other scripts", t.Token("b"), "Ботя 東京", "Ботя 東京"},
        {"the account's name wins", t.Token("c", 3600, {{"name", "Cyd"}}), "Ada", "Cyd"},
        {"zero-width space", t.Token("d"), "Ad\u200Ba", ""},
        {"right-to-left override", t.Token("e"), "\u202Enimda", ""},
        {"direction isolate", t.Token("f"), "x\u2067y", ""},
        {"only spaces", t.Token("g"), "   ", ""},
        {"private use", t.Token("h"), "\uE000", ""},
    };
    for (const auto& c : cases) {
        RawPeer raw(server->Port());
        raw.Send(Hello{c.token, "1.0.0", "eu", c.nickname});
        ASSERT_TRUE(Wait([&] { return raw.Heard<Welcome>() || raw.Disconnected(); })) << c.what;
        if (c.welcomedAs.empty()) {
            EXPECT_EQ(raw.Refusals(rooms::Error::BadName), 1) << c.what;
            EXPECT_FALSE(raw.Heard<Welcome>()) << c.what;
        } else {
            ASSERT_TRUE(raw.Heard<Welcome>()) << c.what;
            EXPECT_EQ(raw.All<Welcome>()[0].nickname, c.welcomedAs) << c.what;
        }
    }
}

TEST_F(RoomsTest, PosesThatAreNotFiniteAreNeverRelayed) {
    auto owner = Welcomed(*server, "owner");
    owner->Send(CreateRoom{"R", 4, true, true, {}, {}, {}});
    ASSERT_TRUE(Wait([&] { return owner->Heard<Joined>(); }));
    auto watcher = Welcomed(*server, "watcher");
    watcher->Send(JoinRoom{"R", {}});
    ASSERT_TRUE(Wait([&] { return watcher->Heard<Joined>(); }));
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::int32_t view = owner->All<Joined>()[0].viewBase;
    owner->Send(Spawn{view + 1, "bus", {nan, 0, 0}, {}});
    owner->Send(Spawn{view, "bus", {1, 2, 3}, {}});
    ASSERT_TRUE(Wait([&] { return watcher->Heard<Spawned>(); }));
    EXPECT_EQ(owner->Refusals(rooms::Error::BadRequest), 1);
    EXPECT_EQ(watcher->All<Spawned>().size(), 1u);
    struct Case {
        const char* what;
        Pose pose;
    };
    const std::vector<Case> cases = {
        {"NaN position", {view, {nan, 0, 0}, {}, {}}},
        {"infinite position", {view, {0, -inf, 0}, {}, {}}},
        {"NaN rotation", {view, {}, {0, 0, 0, nan}, {}}},
        {"infinite velocity", {view, {}, {}, {inf, 0, 0}}},
    };
    for (const auto& c : cases) owner->Send(c.pose, kPoseChannel);
    owner->Send(Pose{view, {4, 5, 6}, {}, {}}, kPoseChannel);
    ASSERT_TRUE(Wait([&] { return watcher->Heard<PoseDelivered>(); }));
    for (const auto& p : watcher->All<PoseDelivered>()) EXPECT_FLOAT_EQ(p.position.x, 4) << "a bad pose was relayed";
}

// ENet connections from another loopback address, driven by hand: some never finish their
// handshake, some connect and never say hello.
struct Crowd {
    Crowd(const std::string& from, int port, std::size_t count) {
        rooms::wire::InitEnetOnce();
        ENetAddress self{};
        enet_address_set_host_ip(&self, from.c_str());
        host = enet_host_create(&self, count, kChannelCount, 0, 0);
        EXPECT_NE(host, nullptr) << from;
        ENetAddress to{};
        enet_address_set_host_ip(&to, "127.0.0.1");
        to.port = static_cast<enet_uint16>(port);
        for (std::size_t i = 0; host && i < count; ++i) enet_host_connect(host, &to, kChannelCount, 0);
        if (host) enet_host_flush(host);
    }
    ~Crowd() {
        if (host) enet_host_destroy(host);
    }
    // Answers the server like a live client (acknowledgements, pings), but says nothing.
    void Service() {
        ENetEvent ev;
        while (host && enet_host_service(host, &ev, 0) > 0) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT) ++connected;
            if (ev.type == ENET_EVENT_TYPE_DISCONNECT) ++dropped;
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
        }
    }
    ENetHost* host = nullptr;
    int connected = 0, dropped = 0;
};

TEST_F(RoomsTest, ConnectionFloodsCannotKeepPlayersOut) {
    RoomsProcess::Options o;
    o.settings = {{"maxPeers", 64}, {"maxPeersPerAddress", 12}, {"maxUnwelcomedPeers", 12},
                  {"handshakeTimeoutMs", 500}, {"helloTimeoutMs", 2000}, {"peerTimeoutMs", 5000}};
    server = std::make_unique<RoomsProcess>(o);
    // Requests that are never finished: the client never acknowledges the server's answer.
    Crowd halfOpen("127.0.0.2", server->Port(), 40);
    // Connections that never say hello, from several addresses, kept alive.
    std::vector<std::unique_ptr<Crowd>> silent;
    for (const char* from : {"127.0.0.3", "127.0.0.4", "127.0.0.5"}) silent.push_back(std::make_unique<Crowd>(from, server->Port(), 12));
    const auto serviceSilent = [&] {
        for (auto& c : silent) c->Service();
    };
    ASSERT_TRUE(Wait([&] {
        serviceSilent();
        int n = 0;
        for (auto& c : silent) n += c->connected;
        return n >= 12;
    }));

    // Players still get in, while the flood goes on.
    std::vector<std::unique_ptr<RoomClient>> players;
    for (int i = 0; i < 8; ++i) {
        auto c = std::make_unique<RoomClient>();
        c->SetIdToken(server->Tokens().Token("p" + std::to_string(i)));
        c->SetNickname("p" + std::to_string(i));
        c->SetAppVersion("1.0.0");
        c->ConnectUsingSettings(server->Settings());
        players.push_back(std::move(c));
    }
    ASSERT_TRUE(Wait([&] {
        serviceSilent();
        return std::all_of(players.begin(), players.end(), [](auto& c) { return c->IsConnectedAndReady(); });
    }, 30));
    // The silent ones are let go once the hello window has passed, all of them.
    ASSERT_TRUE(Wait([&] {
        serviceSilent();
        return std::all_of(silent.begin(), silent.end(), [](auto& c) { return c->dropped == c->connected; });
    }, 10));
    // And the half-open requests gave their slots back: the flooding address may connect again.
    Crowd later("127.0.0.2", server->Port(), 1);
    EXPECT_TRUE(Wait([&] {
        later.Service();
        return later.connected == 1;
    }));
}

// A client that floods on the unreliable channel and, past its welcome, never reads: it
// acknowledges nothing the server sends.
struct Flooder {
    Flooder(RoomsServer& server, const std::string& uid, const std::string& room) : crowd("127.0.0.1", server.Port(), 1) {
        EXPECT_TRUE(PumpUntil([&] {
            crowd.Service();
            return crowd.connected == 1;
        }));
        peer = &crowd.host->peers[0];
        Send(Encode(Hello{server.Tokens().Token(uid), "1.0.0", "eu", uid}), kReliableChannel);
        Send(Encode(JoinRoom{room, {}}), kReliableChannel);
        Send(Encode(Background{true}), kReliableChannel);
        EXPECT_TRUE(PumpUntil([&] {
            ServiceWatching();
            return joined;
        }));
        // Long enough for the last answers to be acknowledged; from here it goes deaf.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        PumpUntil([&] {
            ServiceWatching();
            return std::chrono::steady_clock::now() > until;
        });
    }
    void ServiceWatching() {
        ENetEvent ev;
        while (enet_host_service(crowd.host, &ev, 0) > 0) {
            if (ev.type != ENET_EVENT_TYPE_RECEIVE) continue;
            auto pk = Packet::Parse(reinterpret_cast<const char*>(ev.packet->data), ev.packet->dataLength);
            joined = joined || (pk && pk->type() == Type::Joined);
            enet_packet_destroy(ev.packet);
        }
    }
    bool joined = false;
    void Send(const std::string& bytes, std::uint8_t channel) {
        enet_peer_send(peer, channel, enet_packet_create(bytes.data(), bytes.size(),
                                                         channel == kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0));
        enet_host_flush(crowd.host);
    }
    Crowd crowd;
    ENetPeer* peer = nullptr;
};

TEST_F(RoomsTest, APeerThatTakesInLessThanItIsSentIsDisconnectedAndTheRoomCarriesOn) {
    RoomsProcess::Options o;
    o.settings = {{"maxMessageBytes", 2 * 1024 * 1024}, {"maxQueuedBytes", 4 * 1024 * 1024}};
    server = std::make_unique<RoomsProcess>(o);
    Peer& host = InRoom("u1", "R", true, 4);
    Peer& witness = InRoom("u2", "R", false);
    std::vector<std::int64_t> heard;
    auto* go = engine::GameObject::Create("view");
    auto* v = go->AddComponent<rooms::NetView>();
    v->viewId = 7;
    witness->RegisterSceneView(v);
    v->On("N", [&](const rooms::CallInfo&, const rooms::Args& a) { heard.push_back(std::get<std::int64_t>(a.at(0))); });

    Flooder deaf(*server, "deaf", "R");
    ASSERT_TRUE(Wait([&] { return host.rec->Saw("entered 3"); }));
    // It floods the unreliable channel (each refused, still a message of its budget) while the
    // room's traffic piles up for it.
    const rooms::Bytes skin(1024 * 1024, 's');
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 50; ++j) deaf.Send(Encode(Call{7, "N", 0, {std::int64_t{-1}}}), kPoseChannel);
        host->Call(7, "N", rooms::Target::All, {std::int64_t{i}, skin});
        // The witness takes each call in before the next goes out, so only the deaf peer's
        // queue grows, however slowly a busy machine lets the witness read.
        if (!witness->InRoom()) break;
        Wait([&] { return static_cast<int>(heard.size()) > i || !witness->InRoom(); }, 20);
    }
    ASSERT_TRUE(Wait([&] { return host.rec->Saw("left 3") && witness.rec->Saw("left 3"); }, 30))
        << "the deaf peer was kept, in the background, with all that was sent to it";
    ASSERT_TRUE(Wait([&] { return heard.size() == 8; }, 20)) << heard.size();
    EXPECT_EQ(heard, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(witness->InRoom());
    InRoom("u4", "R", false);  // and newcomers are served
}

TEST_F(RoomsTest, AFlooderHearsOfItOnceASecondLosesTheBackgroundTimeoutAndIsThenDisconnected) {
    Peer& host = InRoom("u1", "R", true);
    auto flood = Welcomed(*server, "flood");
    flood->Send(JoinRoom{"R", {}});
    ASSERT_TRUE(Wait([&] { return flood->Heard<Joined>(); }));
    for (int i = 0; i < 400; ++i) flood->Send(SetPlayerProps{{{"IsReady", std::to_string(i)}}});
    ASSERT_TRUE(Wait([&] { return flood->Refusals(rooms::Error::TooFast) >= 1; }));
    // Some budget back, but not yet in good standing: no hour-long time-out for it.
    const auto pause = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    Wait([&] { return std::chrono::steady_clock::now() > pause; });
    flood->Send(Background{true});
    const auto backgroundRefused = [&] {
        for (const auto& f : flood->All<Failed>())
            if (f.op == static_cast<std::uint8_t>(Type::Background)) return true;
        return false;
    };
    ASSERT_TRUE(Wait(backgroundRefused));
    for (int i = 0; i < 2000 && !flood->Disconnected(); ++i) {
        flood->Send(SetPlayerProps{{{"IsReady", std::to_string(i)}}});
        if (i % 100 == 0) engine::MainLoop::Step();
    }
    ASSERT_TRUE(Wait([&] { return flood->Disconnected(); }, 10)) << "a flood that never eased was kept";
    EXPECT_EQ(flood->Cause(), static_cast<std::uint32_t>(Cause::ProtocolError));
    // Not a reply per dropped message: a notice now and then.
    EXPECT_LE(flood->Refusals(rooms::Error::TooFast), 5);
    EXPECT_TRUE(Wait([&] { return host.rec->Saw("left 2"); }));
    EXPECT_TRUE(host->InRoom());
}

TEST_F(RoomsTest, OneAccountHoldsOnlyAFewConnectionsAndRooms) {
    std::vector<std::unique_ptr<RawPeer>> same;
    for (int i = 0; i < 4; ++i) {
        same.push_back(std::make_unique<RawPeer>(server->Port()));
        same.back()->Send(Hello{server->Tokens().Token("many"), "1.0.0", "eu", "many"});
        ASSERT_TRUE(Wait([&] { return same.back()->Heard<Welcome>() || same.back()->Disconnected(); })) << i;
    }
    EXPECT_TRUE(same[0]->Heard<Welcome>() && same[1]->Heard<Welcome>() && same[2]->Heard<Welcome>());
    EXPECT_FALSE(same[3]->Heard<Welcome>());
    EXPECT_EQ(same[3]->Refusals(rooms::Error::ServerFull), 1);
    for (int i = 0; i < 3; ++i) {
        same[i]->Send(CreateRoom{"Mine " + std::to_string(i), 4, true, true, {}, {}, {}});
        ASSERT_TRUE(Wait([&] { return same[i]->Heard<Joined>() || same[i]->Heard<Failed>(); })) << i;
    }
    EXPECT_TRUE(same[0]->Heard<Joined>() && same[1]->Heard<Joined>());
    EXPECT_FALSE(same[2]->Heard<Joined>());
    EXPECT_EQ(same[2]->Refusals(rooms::Error::TooFast), 1);
    // Another account is not held back by it.
    Peer& other = InRoom("other", "Theirs", true);
    EXPECT_TRUE(other->InRoom());
}

}  // namespace
}  // namespace citybus::test
