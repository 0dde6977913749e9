#pragma once
// One of many buttons marked: the images of the object's children, the chosen one in its own look.
#include <vector>

#include "engine/Engine.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Image.h"

namespace game {

class ButtonsQIRO : public engine::MonoBehaviour {
public:
    std::shared_ptr<engine::Sprite> defaultSprite, selectedSprite;
    std::vector<engine::Ref<engine::Image>> imagesList;

    void Setup();
    void ButtonSelect(int index);
};

}  // namespace game
