#include "game/multiplayer/RoomSession.h"

#include <memory>

#include "engine/Engine.h"
#include "game/GameSettings.h"

namespace game {

namespace {
std::unique_ptr<rooms::RoomClient>& Holder() {
    static std::unique_ptr<rooms::RoomClient> client;
    return client;
}
}  // namespace

rooms::RoomClient& RoomSession::Client() {
    auto& client = Holder();
    if (!client) {
        client = std::make_unique<rooms::RoomClient>();
        engine::MainLoop::AddResetHook("game.roomSession", [] { Holder().reset(); });
    }
    return *client;
}

bool RoomSession::Exists() { return Holder() != nullptr; }

rooms::ServerSettings RoomSession::Settings() {
    rooms::ServerSettings s;
    s.host = GameSettings::GetString("roomsHost", "127.0.0.1");
    try {
        s.port = static_cast<std::uint16_t>(std::stoi(GameSettings::GetString("roomsPort", "5055")));
    } catch (const std::exception&) {
        engine::Debug::LogWarning("roomsPort is no number; using 5055");
    }
    s.fixedRegion = GameSettings::GetString("roomsRegion", "");
    return s;
}

}  // namespace game
