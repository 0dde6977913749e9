#pragma once
// The menu's online-race screens: the entry with the ticket line, the region choice, the room
// browser, the creation screen, the password panel and the notices, and the room lobby.
#include <memory>

#include "engine/Engine.h"
#include "game/player/catalog/AllBusesScriptable.h"
#include "game/player/catalog/TerminalObject.h"

namespace game {
class MenuController;
}

namespace scenes {

void BuildMultiplayer(engine::GameObject* canvas, game::MenuController* hub, const std::shared_ptr<game::TerminalObject>& terminals,
                      const std::shared_ptr<game::AllBusesScriptable>& buses);

}  // namespace scenes
