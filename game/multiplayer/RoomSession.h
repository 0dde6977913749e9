#pragma once
// The one connection to the room service for the run: it outlives the menu, so the race scene
// goes on with the room the menu joined. Gone with the engine's reset.
//
// Settings: "roomsHost" (default 127.0.0.1), "roomsPort" (5055), "roomsRegion" (the first
// connection's region; default "eu").
#include "packages/rooms/RoomClient.h"

namespace game {

class RoomSession {
public:
    RoomSession() = delete;

    static rooms::RoomClient& Client();
    static bool Exists();
    static rooms::ServerSettings Settings();
};

}  // namespace game
