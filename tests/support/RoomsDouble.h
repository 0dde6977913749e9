#pragma once
// The room service inside the test process, on its own thread and a free loopback port, with
// the in-process directory and test tokens: a stand-in for game tests that need other players.
// Other players are more RoomClients driven by the test (see Bot).
//
//   citybus::test::RoomsDouble rooms;
//   auto bot = rooms.Bot("u2", "ben");            // connected and ready
//   bot->CreateRoom("R", {.maxPlayers = 4});
//   client.SetIdToken(rooms.Tokens().Token("u1")); client.ConnectUsingSettings(rooms.Settings());
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "packages/rooms/RoomClient.h"
#include "server/rooms/RoomService.h"
#include "tests/support/RoomsTokens.h"

namespace rooms {
class EnetServer;
}

namespace citybus::test {

// A room server a test can reach: in this process (RoomsDouble) or a real citybus-rooms process.
class RoomsServer {
public:
    virtual ~RoomsServer() = default;
    virtual int Port() const = 0;
    virtual const RoomsTokens& Tokens() const = 0;
    rooms::ServerSettings Settings(const std::string& region = "eu") const;
    // A client with a valid token for uid, connected and ready (waits for it, stepping frames).
    std::unique_ptr<rooms::RoomClient> Bot(const std::string& uid, const std::string& nickname,
                                           const std::string& region = "eu", const std::string& version = "1.0.0");
};

class RoomsDouble final : public RoomsServer {
public:
    explicit RoomsDouble(rooms::ServiceLimits limits = ShortLimits());
    ~RoomsDouble();
    RoomsDouble(const RoomsDouble&) = delete;
    RoomsDouble& operator=(const RoomsDouble&) = delete;

    // Liveness and lobby timing short enough for tests.
    static rooms::ServiceLimits ShortLimits();

    int Port() const override { return port_; }
    const RoomsTokens& Tokens() const override { return tokens_; }

private:
    RoomsTokens tokens_;
    std::unique_ptr<rooms::TokenVerifier> verifier_;
    std::unique_ptr<rooms::RoomDirectory> directory_;
    std::unique_ptr<rooms::EnetServer> net_;
    std::unique_ptr<rooms::RoomService> service_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    int port_ = 0;
};

}  // namespace citybus::test
