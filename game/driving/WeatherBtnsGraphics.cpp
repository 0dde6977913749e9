#include "game/driving/WeatherBtnsGraphics.h"

namespace game {

void WeatherBtnsGraphics::OnEnable() {
    bool usable = engine::PlayerPrefs::GetInt("VDO", 1) != 0;
    if (rainyModeBtn) rainyModeBtn->interactable = usable;
    if (autoModeBtn) autoModeBtn->interactable = usable;
}

}  // namespace game
