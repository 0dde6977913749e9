#pragma once
// A mission's end point in a route scene: the player's bus driving in counts one trip for its
// event, once per drive.
#include "engine/Engine.h"
#include "game/driving/VehicleTrigger.h"

namespace game {

class SeasonalEventTravelTrigger : public engine::MonoBehaviour {
public:
    int playerBusLayer = 8;
    int eventIndex = 0;

    void Awake() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    VehicleTrigger bus_;
    bool counted_ = false;
};

}  // namespace game
