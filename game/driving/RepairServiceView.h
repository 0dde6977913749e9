#pragma once
// The services panel: each time it is shown it decides which of its buttons can be used.
#include "engine/Engine.h"
#include "engine/ui/Button.h"

namespace game {

class RepairServiceView : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Button> craneButton, fuelButton, trafficButton, dirtButton;

    void OnEnable() override;
};

}  // namespace game
