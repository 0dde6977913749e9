#pragma once
// The input-script command that drags a finger across the screen from an object (a control of
// the layout editor, a slider's handle): put down where a finger would touch it, moved a little
// each frame, lifted at the end.
namespace game {

void RegisterDragScriptCommands();

}  // namespace game
