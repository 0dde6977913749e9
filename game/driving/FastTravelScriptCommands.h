#pragma once
// The input-script command `drive-until-scene NAME [SECONDS]`: the autopilot drives the career
// trip on screen until the scene NAME has been loaded in its place (a fast travel), closing ads as
// a player would; it fails when SECONDS of game time (default 600) pass first.
namespace game {

void RegisterFastTravelScriptCommands();

}  // namespace game
