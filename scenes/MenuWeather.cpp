#include "scenes/MenuWeather.h"

#include "engine/media/Texture2D.h"
#include "engine/ui/UI.h"
#include "game/driving/WeatherBtnsGraphics.h"
#include "game/shared/SelectableButtons.h"
#include "scenes/UiBuild.h"

namespace scenes {

using namespace engine;
using namespace game;

namespace {

std::shared_ptr<Sprite> Flat(const std::string& name, Color color) {
    auto texture = std::make_shared<Texture2D>(1, 1);
    texture->SetPixel(0, 0, color);
    texture->Apply();
    auto sprite = Sprite::Create(texture, Rect(0, 0, 1, 1), Vector2(0.5f, 0.5f));
    if (sprite) sprite->name = name;
    return sprite;
}

}  // namespace

void AddWeatherChoice(GameObject* careerPanel) {
    GameObject* row = ui::Row("Weather", careerPanel, 44.f);
    auto* choice = row->AddComponent<SelectableButtons>();
    choice->selectedSprite = Flat("WeatherSelected", Color(0.95f, 0.7f, 0.2f));
    choice->normalSprite = Flat("WeatherNormal", Color(0.3f, 0.34f, 0.4f));
    auto* graphics = row->AddComponent<WeatherBtnsGraphics>();
    const char* names[] = {"Day", "Night", "Rain", "Automatic"};
    for (int i = 0; i < 4; ++i) {
        Button* b = ui::Button(names[i], row, names[i], [choice, i] { choice->SelectWeatherAndButton(i); });
        choice->buttons.push_back(b->GetComponent<Image>());
        if (i == 2) graphics->rainyModeBtn = b;
        if (i == 3) graphics->autoModeBtn = b;
    }
}

}  // namespace scenes
