#pragma once
// The objects the start-up scene "Login" sets up before anything else runs: the loading overlay,
// the local cache, the game-database gateway (kept alive by the scene setup) and the UI event
// system. Later scenes find them through their registered instances.
namespace scenes {

inline constexpr const char* kLoginScene = "Login";

// Applies the game's project settings, then registers every scene the game has and the build
// order ("Login" first).
void RegisterScenes();

// The start-up objects on their own, for scenes that are started directly.
void BuildStartupObjects();

}  // namespace scenes
