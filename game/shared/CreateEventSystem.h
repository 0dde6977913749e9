#pragma once
#include "engine/Engine.h"

namespace game {

// Makes sure the scene has a UI event system once it starts.
class CreateEventSystem : public engine::MonoBehaviour {
public:
    void Start() override;
};

}  // namespace game
