#include "game/driving/TrafficControlCenter.h"

#include "game/ads/AdManager.h"
#include "game/player/GlobalData.h"
#include "packages/traffic/TrafficCar.h"
#include "packages/traffic/TrafficSceneManager.h"
#include "packages/traffic/TrafficSpawner.h"

namespace game {

using namespace engine;

namespace {
constexpr int kDefaultVehicles = 40;
}

void TrafficControlCenter::Start() { Begin(); }

void TrafficControlCenter::Begin() {
    if (begun_) return;
    begun_ = true;
    traffic::TrafficSpawner* spawner = trafficSpawner.get();
    if (!spawner) {
        Debug::LogError("TrafficControlCenter has no traffic spawner");
        return;
    }
    if (auto* manager = trafficSceneManager.get()) manager->trafficSpawner = spawner;
    spawner->referenceObject = busController;
    spawner->maxActiveVehicles = GlobalData::TRAFFIC_FREQUENCY != 0 ? GlobalData::TRAFFIC_FREQUENCY : kDefaultVehicles;
    spawner->set_enabled(true);
    if (auto* manager = trafficSceneManager.get()) manager->set_enabled(true);
}

void TrafficControlCenter::DeleteAllTraffic() {
    traffic::TrafficSpawner* spawner = trafficSpawner.get();
    if (!spawner) return;
    for (auto& car : spawner->spawnedVehicles)
        if (GameObject* go = car.get()) {
            go->SetActive(false);
            Object::Destroy(go);
        }
    spawner->spawnedVehicles.clear();
}

void TrafficControlCenter::RespawnTraffic() {
    traffic::TrafficSpawner* spawner = trafficSpawner.get();
    if (!spawner) return;
    spawner->CreateAllVehicles();
    spawner->StartTraffic();
}

void TrafficControlCenter::ResetTraffic() {
    DeleteAllTraffic();
    RespawnTraffic();
}

void TrafficControlCenter::WatchAdNTrafficReset() {
    if (auto* ads = AdManager::instance.get()) ads->ShowGoogleRewardAd();
    DeleteAllTraffic();
    RespawnTraffic();
}

void TrafficControlCenter::CopyListItems(const std::vector<Ref<GameObject>>& source,
                                         std::vector<Ref<GameObject>>& destination) {
    destination.clear();
    destination.insert(destination.end(), source.begin(), source.end());
}

void TrafficControlCenter::SetNightLights(bool on) {
    trafficParent = GameObject::Find(traffic::TrafficSpawner::ContainerName);
    if (traffic::TrafficSpawner* spawner = trafficSpawner.get())
        CopyListItems(spawner->spawnedVehicles, trafficList);
    else
        trafficList.clear();
    for (auto& item : trafficList)
        if (GameObject* go = item.get())
            if (auto* car = go->GetComponent<traffic::TrafficCar>()) car->nightLight = on;
}

void TrafficControlCenter::TurnLightOn() { SetNightLights(true); }
void TrafficControlCenter::TurnLightOff() { SetNightLights(false); }

}  // namespace game
