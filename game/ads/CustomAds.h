#pragma once
// Shown or hidden by the backend's custom-ads switch when its scene starts; a later change of
// the switch shows at the next scene load.
#include "engine/Engine.h"

namespace game {

class CustomAds : public engine::MonoBehaviour {
public:
    void Start() override;
};

}  // namespace game
