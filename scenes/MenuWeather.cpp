#include "scenes/MenuWeather.h"

#include "engine/media/Texture2D.h"
#include "engine/ui/UI.h"
#include "game/driving/WeatherBtnsGraphics.h"
#include "game/shared/SelectableButtons.h"
#include "scenes/UiBuild.h"

namespace scenes {

using namespace engine;
using namespace game;

void AddWeatherChoice(GameObject* careerPanel) {
    GameObject* row = ui::Row("Weather", careerPanel, 44.f);
    auto* choice = row->AddComponent<SelectableButtons>();
    choice->selectedSprite = ui::FlatSprite("WeatherSelected", Color(0.95f, 0.7f, 0.2f));
    choice->normalSprite = ui::FlatSprite("WeatherNormal", Color(0.3f, 0.34f, 0.4f));
    auto* graphics = row->AddComponent<WeatherBtnsGraphics>();
    const char* names[] = {"Day", "Night", "Rain", "Automatic"};
    for (int i = 0; i < 4; ++i) {
        Button* b = ui::Button(names[i], row, names[i], [choice, i] { choice->SelectWeatherAndButton(i); });
        choice->buttons.push_back(b->GetComponent<Image>());
        if (i == 2) graphics->rainyModeBtn = b;
        if (i == 3) graphics->autoModeBtn = b;
    }
    // Four to a row across the career panel, narrower than a phone's screen.
    ui::Spread(row, 500);
}

}  // namespace scenes
