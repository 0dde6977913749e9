#pragma once
// Input-script commands for the on-screen driving controls, used as a finger would: holding a
// pedal or button, tilting the device, turning the steering wheel.
namespace game {

void RegisterControlScriptCommands();

}  // namespace game
