#pragma once
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Image.h"

namespace game {

// A row of image buttons of which one is marked selected (also the menu's weather choice, laid
// out Day, Night, Rain, Automatic).
class SelectableButtons : public engine::MonoBehaviour {
public:
    std::shared_ptr<engine::Sprite> selectedSprite;
    std::shared_ptr<engine::Sprite> normalSprite;
    std::vector<engine::Ref<engine::Image>> buttons;

    void Start() override;
    void SelectButton(int index);
    void SelectWeatherAndButton(int index);
};

}  // namespace game
