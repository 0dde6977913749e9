#pragma once
// The career panel's weather choice: day, night, rain or the automatic clock for the next drive.
#include "engine/Engine.h"

namespace scenes {

void AddWeatherChoice(engine::GameObject* careerPanel);

}  // namespace scenes
