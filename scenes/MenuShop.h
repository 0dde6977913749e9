#pragma once
// The menu's shop and mystery box screens.
#include <memory>

#include "engine/Engine.h"
#include "game/menu/MenuController.h"

namespace scenes {

void BuildShop(engine::GameObject* canvas, game::MenuController* hub,
               const std::shared_ptr<game::AllBusesScriptable>& buses);

}  // namespace scenes
