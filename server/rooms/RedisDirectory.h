#pragma once
// The room directory in Redis, shared by every citybus-rooms process that points at the same
// server: each process hosts its own rooms and lists everyone's.
#include <memory>
#include <string>

#include "server/rooms/RoomDirectory.h"

namespace rooms {

struct RedisSettings {
    std::string host = "127.0.0.1";
    int port = 6379;
    std::string password;               // AUTH when not empty; never logged
    std::string prefix = "citybus-rooms";
    std::string process;                // this process's id
    int timeoutMs = 1000;
    int liveSeconds = 5;                // a process unheard of this long is gone, and so are its rooms
};

// Connects at once; throws DirectoryError when Redis cannot be reached.
std::unique_ptr<RoomDirectory> MakeRedisDirectory(const RedisSettings& settings);

}  // namespace rooms
