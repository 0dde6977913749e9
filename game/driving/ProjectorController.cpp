#include "game/driving/ProjectorController.h"

#include "game/player/GlobalData.h"

namespace game {

void ProjectorController::Start() {
    WeatherMode mode = GlobalData::currentWeatherMode;
    bool day = mode == WeatherMode::Day || mode == WeatherMode::Rain;
    for (auto& p : projectors)
        if (p) p->set_color(day ? dayLight : nightLight);
}

}  // namespace game
