#pragma once
// The driving controls (the bus's own buttons and the pedal and wheel group) hidden while a
// service has the bus, and given back after it.
namespace game {

class GameController;

// Shown: every car button on and the control group opaque and taking fingers; hidden: the reverse.
void ShowDrivingControls(GameController* gc, bool shown);

}  // namespace game
