#pragma once
// Photo mode on the driving screen: its button on the HUD, the free camera near the bus, the
// framing controls, the preview with save and share. Paths in docs/input-script.md.
#include "engine/core/GameObject.h"

namespace scenes {

// `hud` is the driving screen's canvas: its button goes there, and the whole HUD is put away
// while a picture is framed.
void BuildPhotoMode(engine::GameObject* hud);

}  // namespace scenes
