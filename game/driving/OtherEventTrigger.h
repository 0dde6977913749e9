#pragma once
// A terminal of a route scene in the random-route event: its marker shows at the destination,
// the player's bus arriving there counts an arrival, and leaving the start names the destination.
#include <string>

#include "engine/Engine.h"
#include "game/driving/VehicleTrigger.h"

namespace game {

class OtherEventTrigger : public engine::MonoBehaviour {
public:
    static constexpr int kPlayerLayer = 8;

    std::string terminalID;
    engine::Ref<engine::GameObject> fx;

    void Awake() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    VehicleTrigger bus_;
};

}  // namespace game
