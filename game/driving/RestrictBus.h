#pragma once
// The start terminal's zone: while the bus stands inside, the hub knows it (the message bar
// stays quiet there).
#include <string>

#include "engine/Engine.h"
#include "game/driving/VehicleTrigger.h"

namespace game {

class RestrictBus : public engine::MonoBehaviour {
public:
    std::string terminalId;
    int targetedLayerId = 8;

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    VehicleTrigger bus_;
};

}  // namespace game
