#pragma once
// The room directory in Redis, shared by every citybus-rooms process that points at the same
// server: each process hosts its own rooms and lists everyone's.
//
// Redis is only spoken to from a thread of the directory's own: writes are queued, reads answer
// from what that thread last read, and a name claim is answered later through Poll. A Redis that
// is slow, stopped or gone never holds up the room loop. Every row carries a lease that its owner
// renews (and so writes again after Redis lost it); readers ignore rows whose lease ran out.
#include <memory>
#include <string>

#include "server/rooms/RoomDirectory.h"

namespace rooms {

struct RedisSettings {
    std::string host = "127.0.0.1";
    int port = 6379;
    std::string password;               // AUTH when not empty; never logged
    std::string prefix = "citybus-rooms";
    std::string process;                // this process's id, new on every start
    int timeoutMs = 1000;
    int leaseMs = 5000;                 // rows not renewed this long are gone, and so are their rooms
    int readIntervalMs = 200;           // how often the lists of the worlds in use are read again
};

// Connects at once; throws DirectoryError when Redis cannot be reached at start.
std::unique_ptr<RoomDirectory> MakeRedisDirectory(const RedisSettings& settings);

}  // namespace rooms
