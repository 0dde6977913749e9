#pragma once
// The game's side of the traffic package: sets the spawner up around the bus with the menu's
// density, resets the traffic on request (the services panel, an ad) and switches the cars'
// night lights for the weather.
#include <vector>

#include "engine/Engine.h"

namespace traffic {
class TrafficCar;
class TrafficSceneManager;
class TrafficSpawner;
}  // namespace traffic

namespace game {

class TrafficControlCenter : public engine::MonoBehaviour {
public:
    engine::Ref<traffic::TrafficSceneManager> trafficSceneManager;
    engine::Ref<traffic::TrafficSpawner> trafficSpawner;
    engine::Ref<engine::GameObject> busController;
    engine::Ref<engine::GameObject> trafficParent;
    std::vector<engine::Ref<engine::GameObject>> trafficList;
    std::vector<engine::Ref<traffic::TrafficCar>> traffics;

    void Start() override;
    // What Start does, once. A density slider beside the centre runs it before its own default,
    // so the menu's density never lands after the slider's whatever order the two start in.
    void Begin();

    void ResetTraffic();
    void DeleteAllTraffic();
    void RespawnTraffic();
    void WatchAdNTrafficReset();
    void TurnLightOn();
    void TurnLightOff();
    static void CopyListItems(const std::vector<engine::Ref<engine::GameObject>>& source,
                              std::vector<engine::Ref<engine::GameObject>>& destination);
    // Bound in the scene; does nothing.
    void TrafficFrequency() {}

private:
    void SetNightLights(bool on);
    bool begun_ = false;
};

}  // namespace game
