#pragma once
// Pushes its object forward for a moment when it drives into a volume tagged "SpeedIncrease".
#include <map>

#include "engine/Engine.h"

namespace game {

class SpeedIncrease : public engine::MonoBehaviour {
public:
    static constexpr const char* VolumeTag = "SpeedIncrease";

    float pushDuration = 2.f;     // seconds
    float forwardDistance = 5.f;  // world units per second
    bool isPushing = false;

    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void Update() override;
    void StopPushing();

private:
    // Each of the object's colliders enters a volume: one push per volume entered, not per collider.
    std::map<const engine::Object*, int> inside_;
};

}  // namespace game
