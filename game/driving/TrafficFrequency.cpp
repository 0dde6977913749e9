#include "game/driving/TrafficFrequency.h"

#include <cmath>

#include "game/driving/TrafficControlCenter.h"
#include "packages/traffic/TrafficSpawner.h"

namespace game {

using namespace engine;

void TrafficFrequency::Start() {
    tfcCenter = gameObject();
    if (auto* center = GetComponent<TrafficControlCenter>()) center->Begin();
    if (auto* slider = trafficFrequencySlider.get()) {
        slider->set_minValue(kMinimum);
        slider->set_maxValue(kMaximum);
        slider->set_value(static_cast<float>(defaultFrequency));
    }
    UpdateTrafficFrequency(static_cast<float>(defaultFrequency));
}

void TrafficFrequency::UpdateTrafficFrequency(float value) {
    GameObject* host = tfcCenter.get();
    auto* center = host ? host->GetComponent<TrafficControlCenter>() : nullptr;
    traffic::TrafficSpawner* spawner = center ? center->trafficSpawner.get() : nullptr;
    if (!spawner) return;
    // The default rounding mode sends halves to the even neighbour.
    spawner->maxActiveVehicles = static_cast<int>(std::nearbyint(value));
}

}  // namespace game
