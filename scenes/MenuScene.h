#pragma once
// The scenes after sign-in: "Menu" (the hub, the player strip, the version gate, the season
// check, career and free-roam selection, the username change) and "Tutorial" (the driving-
// licence card). Object paths are listed in docs/input-script.md.
namespace scenes {

inline constexpr const char* kMenuScene = "Menu";
inline constexpr const char* kTutorialScene = "Tutorial";

void BuildMenuScene();
void BuildTutorialScene();

}  // namespace scenes
