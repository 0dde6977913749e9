#pragma once
// Several room clients against a real citybus-rooms process, their callbacks stepped on the test's thread.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/EngineTest.h"
#include "tests/support/Pump.h"
#include "tests/support/RoomsProcess.h"
#include "tests/support/RoomsRecorder.h"

namespace citybus::test {

using rooms::Error;
using rooms::RoomClient;
using rooms::RoomOptions;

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
