#pragma once
// The scenes of a bus on its own little map: the tutorial drive of the "Tutorial" scene, the coin
// event ("CoinEvent") and the parking cup ("ParkingCup"), each laid out from data/events/.
// Object paths are listed in docs/input-script.md.
#include <vector>

#include "engine/core/GameObject.h"

namespace game {
class LicenseController;
}

namespace scenes {

inline constexpr const char* kCoinEventScene = "CoinEvent";
inline constexpr const char* kParkingCupScene = "ParkingCup";

// The drive before the licence card: `licencePanels` stay hidden until the training is complete.
void BuildTutorialDrive(game::LicenseController* licence, const std::vector<engine::GameObject*>& licencePanels);
void RegisterEventScenes();

}  // namespace scenes
