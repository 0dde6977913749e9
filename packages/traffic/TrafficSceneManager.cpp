#include "packages/traffic/TrafficSceneManager.h"

#include "packages/traffic/TrafficSpawner.h"

namespace traffic {

void TrafficSceneManager::Begin() {
    TrafficSpawner* s = trafficSpawner.get();
    if (begun_ || !s || !s->isActiveAndEnabled()) return;
    begun_ = true;
    if (s->spawnedVehicles.empty()) s->CreateAllVehicles();
    if (!s->trafficStarted()) s->StartTraffic();
}

void TrafficSceneManager::Start() { Begin(); }

void TrafficSceneManager::FixedUpdate() {
    // A spawner set or enabled after the manager started still gets its traffic.
    Begin();
    if (TrafficSpawner* s = trafficSpawner.get(); s && s->isActiveAndEnabled()) s->Step();
}

}  // namespace traffic
