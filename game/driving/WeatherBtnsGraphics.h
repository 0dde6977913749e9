#pragma once
// Rain and the automatic weather need more than the lowest graphics level: their buttons are
// usable only above it.
#include "engine/Engine.h"
#include "engine/ui/Button.h"

namespace game {

class WeatherBtnsGraphics : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Button> rainyModeBtn, autoModeBtn;

    void OnEnable() override;
};

}  // namespace game
