#pragma once
// Applies the chosen weather once the route scene has finished loading.
#include "engine/Engine.h"

namespace game {

class WeatherActivator : public engine::MonoBehaviour {
public:
    void Start() override;

private:
    engine::Routine WaitForLoad();
};

}  // namespace game
