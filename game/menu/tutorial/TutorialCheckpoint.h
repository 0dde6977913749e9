#pragma once
// One volume of the tutorial course: a plain checkpoint passes the player on to the next; a
// passenger stop makes the door switch usable while the bus stands in it.
#include <string>

#include "engine/Engine.h"

namespace game {

class TutorialCheckpointManager;

class TutorialCheckpoint : public engine::MonoBehaviour {
public:
    engine::Ref<TutorialCheckpointManager> manager;  // filled by the manager
    std::string busTag;                               // filled by the manager
    bool isPickupDrop = false;
    bool isPickup = false;

    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
};

}  // namespace game
