#pragma once
// The fuel gauge: the tank in percent every few seconds, with the low and empty indicators and
// the hazard lights on an empty tank. Disabled until the bus exists.
#include "engine/Engine.h"
#include "engine/ui/Text.h"

namespace vehicle {
class Vehicle;
}

namespace game {

class TabUI : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Text> fuelText;
    engine::Ref<engine::Text> remainingDisText;
    int updateInterval = 5;
    engine::Color warningColor = engine::Color(1.f, 0.8f, 0.f, 1.f);
    engine::Color lowFuelColor = engine::Color(1.f, 0.2f, 0.2f, 1.f);
    // Set up for a distance read-out that nothing shows; kept so scenes can carry them.
    engine::Vector3 heading, point1, point2;
    float distance = 0.f, distanceSquared = 0.f, difference = 0.f;
    // The percent at and below which the gauge warns (the roadside service's emergency limit).
    float minEmergencyLimit = 20.f;

    void Start() override;
    void OnDestroy() override { StopAllCoroutines(); }

private:
    engine::Routine Gauge();
    engine::Ref<vehicle::Vehicle> bus_;
};

}  // namespace game
