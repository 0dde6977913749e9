#pragma once
// The crane's hook: a trigger volume that tells the crane when the bus's body touches it, so
// the attach button can be used. A bus is several colliders: it touches with its first and
// leaves with its last, so one touch never reads as a touch and a release at once.
#include "engine/Engine.h"
#include "game/driving/VehicleTrigger.h"

namespace game {

class CraneRapairingSystem;

class CraneHead : public engine::MonoBehaviour {
public:
    static constexpr const char* kBusBodyTag = "BusBody";

    engine::Ref<CraneRapairingSystem> craneRapairingSystem;
    bool collidedWithBus = false;

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    void SetAttachable(bool on);
    VehicleTrigger bus_;
};

}  // namespace game
