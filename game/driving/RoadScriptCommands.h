#pragma once
// Input-script commands of the road: `fuel [PERCENT]` prints the bus's tank in percent, or sets
// it to PERCENT of the tank (what a long drive would leave) before printing it.
namespace game {

void RegisterRoadScriptCommands();

}  // namespace game
