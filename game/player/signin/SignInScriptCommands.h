#pragma once
// The sign-in's input-script commands: `provider` scripts how provider sign-ins end, and
// `follow-mail` opens a mailed link as the player would (docs/input-script.md).
namespace game {

void RegisterSignInScriptCommands();

}  // namespace game
