#pragma once
// The game's own project settings, which the engine leaves to it: the physics layers its buses
// and cars live on and the app identifier. Applied once at start, before any scene loads.
namespace game {

inline constexpr int kPlayerLayer = 8;         // "Player": the player's bus
inline constexpr int kTrafficCarLayer = 9;     // "TrafficCar"
// "BusVolume": trigger volumes that wait for the bus alone (zones, streaming, crossings); the
// traffic cars never pair with them, so the physics step tests no car against them.
inline constexpr int kBusVolumeLayer = 10;
inline constexpr int kRemotePlayerLayer = 25;  // "RemotePlayer": other players' buses in a race
inline constexpr const char* kAppIdentifier = "com.citybus.game";

void ApplyProjectSettings();
// The layer matrix's entries of the layers above (the engine's matrix starts with all pairs on).
void ApplyLayerCollisions();

}  // namespace game
