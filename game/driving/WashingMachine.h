#pragma once
// A car-wash station's machine: idle with its volume off until a payment starts it; while it
// runs the brushes turn, and the first time the bus drives into the volume it is cleaned (once
// per run). It stops by itself after machineOnDuration seconds.
#include <vector>

#include "engine/Engine.h"
#include "packages/tween/Tween.h"

namespace engine {
class Collider;
}

namespace game {

class WashingMachine : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Collider> col;
    float machineOnDuration = 10.f;
    std::vector<engine::Ref<engine::GameObject>> bubbleParticles;
    std::vector<engine::Ref<engine::GameObject>> foamObject;
    float brushSpeed = 1.f;
    float dirtRemoveValue = 0.f;
    tween::Tween::Ptr rotateTweener1, rotateTweener2;

    static constexpr int kBusLayer = 8;

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnDestroy() override;

    void StartMachine(bool isSpecialWash);
    void StopMatchine();
    bool running() const;

private:
    void Bubbles(bool on);
};

}  // namespace game
