#pragma once
// The sign-in screens of the scene "Login" (object paths in docs/input-script.md).
namespace scenes {

void BuildLoginScreens();

}  // namespace scenes
