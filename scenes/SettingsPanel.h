#pragma once
// The menu's settings panel (controls, graphics, sound, profile, about), made hidden with the
// menu and shown by its Settings button.
#include "engine/Engine.h"

namespace game {
class SettingsQIRO;
}

namespace scenes {

game::SettingsQIRO* BuildMenuSettings(engine::GameObject* canvas);

}  // namespace scenes
