#pragma once
// A volume that brings a separate scene in when the bus drives into it (a tunnel, a car park):
// every entry of a collider with the tag starts the load.
#include <string>

#include "engine/Engine.h"

namespace game {

class PlayerMover : public engine::MonoBehaviour {
public:
    std::string compareTag = "BusBody";
    std::string sceneName;
    bool isLoaded = false;

    void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace game
