#pragma once
// The input-script commands of the game's modules, beside the built-in ones of
// game::InputScript. citybus registers them before it reads a script.
namespace scenes {

void RegisterInputCommands();

}  // namespace scenes
