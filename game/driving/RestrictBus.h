#pragma once
// The start terminal's zone: while the bus stands inside, the hub knows it (the message bar
// stays quiet there); leaving it without passengers sends the player back to the pickup point.
#include <string>

#include "engine/Engine.h"
#include "game/driving/PlayerHint.h"
#include "game/driving/VehicleTrigger.h"

namespace game {

class RestrictBus : public engine::MonoBehaviour {
public:
    std::string terminalId;
    engine::Ref<PlayerHint> hint;  // the hint of the terminal's stop
    int targetedLayerId = 8;

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void TurnOffHint();

private:
    VehicleTrigger bus_;
};

}  // namespace game
