#include "packages/traffic/TrafficSpawnerDouble.h"

#include "engine/core/GameObject.h"
#include "packages/traffic/TrafficCar.h"

namespace traffic {

void TrafficSpawnerDouble::CreateAllVehicles() {
    ++createCalls;
    for (auto& r : spawnedVehicles)
        if (engine::GameObject* go = r.get()) {
            go->SetActive(false);  // out of the way of the new cars at once
            engine::Object::Destroy(go);
        }
    spawnedVehicles.clear();
    for (int i = 0; i < maxActiveVehicles; ++i) {
        engine::GameObject* go = engine::Instantiate(
            [](engine::GameObject& g) {
                g.layer = VehicleLayer;
                g.tag = VehicleTag;
                g.AddComponent<TrafficCar>();
            },
            Container()->transform());
        spawnedVehicles.push_back(go);
    }
}

void TrafficSpawnerDouble::StartTraffic() {
    ++startCalls;
    TrafficSpawner::StartTraffic();
}

}  // namespace traffic
