/*
 * Marks one button of a row by swapping sprites.
 */
#include "game/shared/SelectableButtons.h"

#include "game/player/GlobalData.h"

namespace game {

void SelectableButtons::Start() { SelectButton(0); }

void SelectableButtons::SelectButton(int index) {
    // All buttons are reset before the index is checked, so an index out of range leaves none
    // selected.
    for (auto& b : buttons)
        if (b) b->sprite = normalSprite;
    if (index < 0 || index >= static_cast<int>(buttons.size())) return;
    if (auto& b = buttons[static_cast<size_t>(index)]) b->sprite = selectedSprite;
}

void SelectableButtons::SelectWeatherAndButton(int index) {
    SelectButton(index);
    // The index is cast directly, so the button order must match the values of WeatherMode.
    GlobalData::currentWeatherMode = static_cast<WeatherMode>(index);
}

}  // namespace game
