#pragma once
// The driving screen's look: the controls' plates and icons, the dashboard's sliding switches
// with their names, and a canvas that grows with the screen so it reads on a phone as on a
// desktop window.
#include "engine/Engine.h"

namespace scenes {

// `canvas` is the driving screen's canvas, laid out at its 1280 x 720 design size.
void StyleDriveUI(engine::GameObject* canvas);
// The plates and icons of the driving controls alone, for the screens that borrow them.
void StyleDrivingControls(engine::GameObject* canvas);

}  // namespace scenes
