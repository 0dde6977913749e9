#pragma once
// The driving-control layout editor's scene parts: the driving-control canvas template it copies,
// the editor on the menu's settings panel, and the stored layout on the drive's controls.
#include "engine/Engine.h"

namespace scenes {

// The driving controls as the drive lays them out, with the editor's Save, Reset and Exit.
engine::Prefab DrivingControlsTemplate();
// The "CustomizeControls" button on the settings panel's controls tab and the editor behind it.
void AddLayoutEditor(engine::GameObject* settingsRoot, engine::GameObject* controlsTab);
// The drive's controls take the stored layout each time they are shown.
void AddControlLayout(engine::GameObject* gameUI);

}  // namespace scenes
