#pragma once
// The automatic clock's colours over a day, read at time of day / 24.
#include "engine/media/Gradient.h"

namespace game {

struct LightingPreset {
    engine::Gradient AmbientColor, DirectionalColor, FogColor, skyboxColor;
};

}  // namespace game
