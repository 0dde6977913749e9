#pragma once
// The input-script command `drive-tutorial [SECONDS]`: once the hints are done, starts the
// tutorial bus's engine with the engine button and hands the bus to the autopilot along the
// course, steering with the chosen control type; its taps on the engine button and the door
// switch are a finger's. It ends when the training-complete message shows, and fails with where
// the course stood when SECONDS of game time (default 300) pass first.
namespace game {

void RegisterTutorialScriptCommands();

}  // namespace game
