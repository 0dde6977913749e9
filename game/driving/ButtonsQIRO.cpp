#include "game/driving/ButtonsQIRO.h"

#include "engine/core/NumberFormat.h"

namespace game {

using namespace engine;

void ButtonsQIRO::Setup() {
    imagesList.clear();
    for (Transform* child : transform()->children())
        if (auto* img = child->gameObject()->GetComponent<Image>()) imagesList.push_back(img);
    Debug::Log(NumberFormat::Composite("setup done. found {0} buttons", static_cast<int>(imagesList.size())));
}

void ButtonsQIRO::ButtonSelect(int index) {
    for (size_t i = 0; i < imagesList.size(); ++i)
        if (auto* img = imagesList[i].get()) img->sprite = static_cast<int>(i) == index ? selectedSprite : defaultSprite;
}

}  // namespace game
