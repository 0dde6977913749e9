#pragma once
// What the game sees of the room service: players, rooms, lobby rows, call arguments and why
// something failed or ended.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "server/rooms/protocol/Messages.h"

namespace rooms {

using Props = wire::Props;
using Value = wire::Value;
using Bytes = wire::Bytes;
using Args = std::vector<Value>;
using Error = wire::Error;
using Cause = wire::Cause;
using Target = wire::Target;
using RoomInfo = wire::RoomListing;  // one lobby row; `removed` rows leave the list

struct Player {
    std::int32_t actorNumber = 0;
    std::string nickName;
    std::string userId;
    Props customProperties;
    bool isLocal = false;

    // The property's value, or the empty text when the player has none.
    std::string Get(const std::string& key) const {
        auto it = customProperties.find(key);
        return it == customProperties.end() ? std::string() : it->second;
    }
};

struct RoomOptions {
    int maxPlayers = 2;
    bool isOpen = true;
    bool isVisible = true;
    Props customProperties;
    std::vector<std::string> propertiesListedInLobby;
};

struct Room {
    std::string name;
    int maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
    Props customProperties;  // never "Password": the server keeps it
    std::map<std::int32_t, Player> players;  // by actor number, ascending
    std::int32_t masterActor = 0;

    int PlayerCount() const { return static_cast<int>(players.size()); }
    const Player* GetPlayer(std::int32_t actor) const {
        auto it = players.find(actor);
        return it == players.end() ? nullptr : &it->second;
    }
    std::string Get(const std::string& key) const {
        auto it = customProperties.find(key);
        return it == customProperties.end() ? std::string() : it->second;
    }
};

// Who sent a remote call, as the server stamped it; `sequence` is the room-wide order (0 for the
// sender's own immediate run).
struct CallInfo {
    std::int32_t senderActor = 0;
    std::string senderName;
    std::uint64_t sequence = 0;
    bool local = false;
};

struct ServerSettings {
    std::string host = "127.0.0.1";
    std::uint16_t port = 5055;
    std::string fixedRegion;            // connect here; empty: defaultRegion
    std::string defaultRegion = "eu";
    int timeoutMs = 10000;              // the connection counts as lost after this much silence
};

enum class ClientState { Disconnected, Connecting, Authenticating, Ready, JoiningLobby, InLobby, Joining, InRoom, Leaving };

}  // namespace rooms
