#pragma once
// The shared view of every room of every process: lobby lists, name uniqueness, online counts and
// which process hosts a room. A world is one region and application version.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/rooms/protocol/Messages.h"

namespace rooms {

struct DirectoryEntry {
    wire::RoomListing listing;
    std::string process;  // the hosting process's id
    std::string host;     // where clients reach that process
    std::uint16_t port = 0;
    bool visible = true;  // false: holds its name but is never listed
};

// The directory could not be reached; the operation that needed it is refused.
struct DirectoryError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class RoomDirectory {
public:
    virtual ~RoomDirectory() = default;
    enum class ClaimResult { Claimed, Exists, Unavailable };
    using ClaimDone = std::function<void(ClaimResult, const std::string& why)>;
    // Takes the name for a new room (Exists when the world already has a live room of that name).
    // done runs on the caller's thread: at once, or from a later Poll.
    virtual void Claim(const std::string& world, const DirectoryEntry& entry, ClaimDone done) = 0;
    // Runs what finished since the last call; called often from the room loop.
    virtual void Poll() {}
    virtual void Update(const std::string& world, const DirectoryEntry& entry) = 0;
    virtual void Remove(const std::string& world, const std::string& name) = 0;
    virtual std::optional<DirectoryEntry> Find(const std::string& world, const std::string& name) = 0;
    // Rooms of live processes only. A shared directory may answer from what it last read and
    // throw DirectoryError while it has nothing yet for the world.
    virtual std::vector<DirectoryEntry> List(const std::string& world) = 0;
    // This process's players per world; the others' are summed in.
    virtual void PublishOnline(const std::map<std::string, int>& playersByWorld) = 0;
    virtual int Online(const std::string& world) = 0;
    // Called often; a shared directory uses it to show this process is alive.
    virtual void KeepAlive() {}
};

// Everything in this process: nothing to install, one process serves everyone.
std::unique_ptr<RoomDirectory> MakeInProcessDirectory();

}  // namespace rooms
