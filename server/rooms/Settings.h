#pragma once
// citybus-rooms's settings: defaults, then a JSON settings file, then the environment, then the
// command line.
#include <cstddef>
#include <string>
#include <vector>

namespace rooms {

struct Settings {
    std::string host = "127.0.0.1";   // UDP address to bind
    int port = 5055;                  // 0 picks a free port; the chosen one is printed and written to dataDir/port
    std::string publicHost;           // where other processes send clients for rooms hosted here; default: host
    std::string dataDir = "rooms-data";
    std::string processId;            // unique among processes sharing a directory; default: host:port
    std::vector<std::string> regions; // served here; empty: all fourteen

    // ID tokens: checked against the identity service's published signing keys.
    std::string jwksUrl = "http://127.0.0.1:9000/v1/jwks";  // or a file path
    std::string tokenIssuer = "citybus-cloud/citybus-local";
    std::string tokenAudience = "citybus-local";

    // Sessions: when set, the identity service is asked whether each player's account still exists
    // and its token's session is current (a password change or deletion ends it), at the hello and
    // then every sessionCheckSeconds (at most 30) while the player is connected.
    std::string identityUrl;           // e.g. http://127.0.0.1:9000
    std::string identityCredential;    // or CITYBUS_IDENTITY_CREDENTIAL; never logged
    int sessionCheckSeconds = 30;

    std::string directory = "memory";  // "memory" or "redis"
    std::string redisHost = "127.0.0.1";
    int redisPort = 6379;
    std::string redisPassword;         // or CITYBUS_REDIS_PASSWORD; never logged
    std::string redisPrefix = "citybus-rooms";
    int directoryLeaseMs = 5000;       // a process's rows not renewed this long drop out of every list

    // Presence: when set, a player's "mp/<uid>" node is removed once its last connection here has
    // been gone presenceGraceMs.
    std::string presenceDatabaseUrl;
    std::string presenceCredential;    // or CITYBUS_PRESENCE_CREDENTIAL; never logged
    int presenceGraceMs = 5000;

    std::size_t maxPeers = 4000;
    std::size_t maxMessageBytes = 8u * 1024 * 1024;
    int minPlayers = 2;
    int maxPlayers = 10;
    int peerTimeoutMs = 10000;
    int backgroundTimeoutSeconds = 3600;
    int helloTimeoutMs = 5000;
    std::size_t maxPeersPerAddress = 64;   // connections from one address, finished or not
    int handshakeTimeoutMs = 2000;         // an unfinished connection request gives its slot back
    std::size_t maxUnwelcomedPeers = 1000; // connections still without an accepted hello
    std::size_t maxQueuedBytes = 32u * 1024 * 1024;  // waiting for one peer before it is disconnected
    int maxConnectionsPerAccount = 3;
    int maxRoomsPerAccount = 2;
    double messagesPerSecond = 120;
    double messageBurst = 240;
    int lobbyIntervalMs = 200;
    int tickMs = 5;
};

}  // namespace rooms
