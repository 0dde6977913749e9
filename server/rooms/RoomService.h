#pragma once
// The room service's rules, independent of sockets: who may connect, the lobby of each world,
// rooms with their master client, properties, remote calls and networked objects. Single
// threaded: the transport calls in from one loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/rooms/PresenceKeeper.h"
#include "server/rooms/RoomDirectory.h"
#include "server/rooms/SessionChecker.h"
#include "server/rooms/ServerTransport.h"
#include "server/rooms/TokenVerifier.h"
#include "server/rooms/UsernameBook.h"

namespace rooms {

struct ServiceLimits {
    int minPlayers = 2;
    int maxPlayers = 10;
    std::size_t maxNameBytes = 64;
    std::size_t maxProps = 64;             // keys per room or player
    std::size_t maxKeyBytes = 64;
    std::size_t maxValueBytes = 4096;
    std::size_t maxCallArgs = 32;
    std::size_t maxObjectsPerPlayer = 64;
    std::size_t maxListedBytes = 4096;     // a room's lobby-listed properties, keys and values together
    std::size_t clientMessageBytes = 8u * 1024 * 1024;  // the largest message a client accepts
    std::size_t listPageBytes = 64 * 1024;  // room lists go out in messages of about this size
    int passwordGuesses = 5;               // wrong room passwords in a row before a lock
    int passwordLockMs = 30000;
    double messagesPerSecond = 120;        // each connection's budget, refilled continuously
    double messageBurst = 240;
    double overBudgetLimit = 960;          // messages over budget, counted until the budget is full again, before a close
    std::size_t backgroundQueueBytes = 1024 * 1024;  // a peer waiting for more than this loses its long time-out
    int maxConnectionsPerAccount = 3;
    int maxRoomsPerAccount = 2;            // rooms an account's connections are in at once
    int peerTimeoutMs = 10000;
    int backgroundTimeoutMs = 3600 * 1000; // a phone app sent to the background
    int helloTimeoutMs = 5000;             // connected but no accepted hello
    // Connections still without an accepted hello; the other slots are kept for players.
    std::size_t maxUnwelcomedPeers = 1000;
    int lobbyIntervalMs = 200;             // room-list changes are gathered this long
};

struct ServiceIdentity {
    std::string process;   // unique among the processes sharing a directory
    std::string host;      // how clients reach this process
    std::uint16_t port = 0;
    std::vector<std::string> regions;  // served here; empty: all
};

class RoomService {
public:
    RoomService(ServiceIdentity identity, ServiceLimits limits, ServerTransport& transport, TokenVerifier& tokens,
                RoomDirectory& directory, std::function<std::int64_t()> nowMillis);
    ~RoomService();
    RoomService(const RoomService&) = delete;
    RoomService& operator=(const RoomService&) = delete;

    void SetPort(std::uint16_t port);  // once the transport knows it
    // Told when an account connects and when its last connection here ends.
    void SetPresence(PresenceKeeper* keeper);
    // Asked whether each account's session still stands, at the hello and while it is connected.
    void SetSessions(SessionChecker* checker);
    // Asked whether each hello's nickname is its account's own username.
    void SetUsernames(UsernameBook* book);

    void OnConnect(PeerId peer);
    void OnReceive(PeerId peer, const char* data, std::size_t size, std::uint8_t channel);
    // timedOut: the peer went silent rather than saying goodbye.
    void OnDisconnect(PeerId peer, bool timedOut);
    // Periodic work: lobby lists and counts, parked hellos, silent newcomers.
    void Tick();
    // Every room is taken out of the directory and every peer told why it is dropped.
    void Shutdown();

    std::size_t PeerCount() const;
    std::size_t RoomCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rooms
