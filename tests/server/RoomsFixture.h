#pragma once
// Several room clients against a real citybus-rooms process, their callbacks stepped on the test's thread.
#include <gtest/gtest.h>

#include <deque>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "packages/rooms/RoomConnection.h"
#include "tests/support/EngineTest.h"
#include "tests/support/Pump.h"
#include "tests/support/RoomsProcess.h"
#include "tests/support/RoomsRecorder.h"

namespace citybus::test {

using rooms::Error;
using rooms::RoomClient;
using rooms::RoomOptions;

// A client that speaks raw bytes, to say what the game's client never would.
struct RawPeer {
    explicit RawPeer(int port, bool waitForConnect = true) : conn([] {}) {
        conn.Connect("127.0.0.1", static_cast<std::uint16_t>(port), 3000);
        if (waitForConnect) {
            EXPECT_TRUE(PumpUntil([&] { return Got(rooms::ConnectionEvent::Kind::Connected); }));
        }
    }
    bool Got(rooms::ConnectionEvent::Kind k) {
        for (auto& e : conn.Drain()) events.push_back(std::move(e));
        return std::any_of(events.begin(), events.end(), [&](const auto& e) { return e.kind == k; });
    }
    bool Disconnected() { return Got(rooms::ConnectionEvent::Kind::Disconnected); }
    std::uint32_t Cause() {
        Got(rooms::ConnectionEvent::Kind::Disconnected);
        for (const auto& e : events)
            if (e.kind == rooms::ConnectionEvent::Kind::Disconnected) return e.cause;
        return 0;
    }
    template <class M>
    void Send(const M& m, std::uint8_t channel = rooms::wire::kReliableChannel) {
        conn.Send(rooms::wire::Encode(m), channel);
    }
    // Every received message of type M, in order.
    template <class M>
    std::vector<M> All() {
        Got(rooms::ConnectionEvent::Kind::Received);
        std::vector<M> out;
        for (const auto& e : events) {
            if (e.kind != rooms::ConnectionEvent::Kind::Received) continue;
            auto pk = rooms::wire::Packet::Parse(e.bytes.data(), e.bytes.size());
            if (!pk || pk->type() != M::kType) continue;
            if (auto m = pk->As<M>()) out.push_back(std::move(*m));
        }
        return out;
    }
    int Refusals(rooms::Error code) {
        int n = 0;
        for (const auto& f : All<rooms::wire::Failed>()) n += f.code == static_cast<std::uint32_t>(code);
        return n;
    }
    template <class M>
    bool Heard() { return !All<M>().empty(); }
    rooms::RoomConnection conn;
    std::vector<rooms::ConnectionEvent> events;
};

class RoomsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        server = std::make_unique<RoomsProcess>();
    }
    void TearDown() override {
        clients.clear();
        server.reset();
        EngineTest::TearDown();
    }

    struct Peer {
        std::unique_ptr<RoomClient> client;
        std::unique_ptr<RoomsRecorder> rec;
        RoomClient* operator->() { return client.get(); }
    };
    Peer& Connect(const std::string& uid, const std::string& region = "eu", const std::string& version = "1.0.0") {
        Peer p;
        p.client = server->Bot(uid, "nick-" + uid, region, version);
        p.rec = std::make_unique<RoomsRecorder>(*p.client);
        clients.push_back(std::move(p));
        return clients.back();
    }
    static bool Wait(const std::function<bool()>& done, double seconds = 5) { return PumpUntil(done, seconds); }
    static RoomOptions Options(int maxPlayers, rooms::Props props = {}, std::vector<std::string> lobby = {}) {
        RoomOptions o;
        o.maxPlayers = maxPlayers;
        o.customProperties = std::move(props);
        o.propertiesListedInLobby = std::move(lobby);
        return o;
    }
    Peer& InRoom(const std::string& uid, const std::string& room, bool create, int maxPlayers = 4) {
        Peer& p = Connect(uid);
        if (create)
            p->CreateRoom(room, Options(maxPlayers));
        else
            p->JoinRoom(room);
        EXPECT_TRUE(Wait([&] { return p->InRoom(); })) << uid << " did not get into " << room;
        return p;
    }

    std::unique_ptr<RoomsServer> server;  // a real citybus-rooms process
    std::deque<Peer> clients;
};

}  // namespace citybus::test
