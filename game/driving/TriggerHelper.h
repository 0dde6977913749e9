#pragma once
// Scene events raised when a body on one layer enters or leaves the volume.
#include "engine/Engine.h"
#include "engine/ui/UIEvent.h"

namespace game {

class TriggerHelper : public engine::MonoBehaviour {
public:
    engine::UIEvent<> OnEnter, OnExit;
    int detectionLayer = 8;

    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
};

}  // namespace game
