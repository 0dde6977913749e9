#pragma once
// The parking bay's volume: while the player's bus stands in it, the parking cup is told how far
// the bus is from the bay's reference point and how far it is turned from the bay.
#include "engine/Engine.h"

namespace game {

class ParkCollider : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Transform> busController;  // the body last seen in the bay
    engine::Ref<engine::Transform> center;         // the bay's reference point

    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
};

}  // namespace game
