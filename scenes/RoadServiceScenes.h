#pragma once
// The road expenses and services of a route scene: the popups and the services panel on the
// driving screen, the roadside services of the hub, and the toll plazas, fuel pumps and car-wash
// stations of each sub-scene, as the route's world file lays them out.
#include <string>

namespace engine {
class GameObject;
}

namespace game {
class GameController;
}

namespace scenes {

// On the mother scene, once its driving screen stands.
void BuildRoadServices(game::GameController* hub, const std::string& motherSceneName);
// On each sub-scene: the zones that stand on its stretch of road.
void BuildRoadServiceZones(const std::string& motherSceneName, const std::string& subSceneName);

}  // namespace scenes
