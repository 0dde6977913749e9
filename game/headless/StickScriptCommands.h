#pragma once
// The input-script command for on-screen joysticks (the crane's): a finger put on the pad's
// centre, pushed towards its edge and held there.
namespace game {

void RegisterStickScriptCommands();

}  // namespace game
