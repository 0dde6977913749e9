#pragma once
// The input-script command `drive [SECONDS]`: hands the bus of the route scene on screen to the
// autopilot and lets the trip run to its end (the popup's menu button pressed and the menu
// back), closing ads as a player would, then prints the trip's result. It fails with a line on
// where the trip stood when SECONDS of game time (default 7200) pass first.
namespace game {

void RegisterDriveScriptCommands();

}  // namespace game
