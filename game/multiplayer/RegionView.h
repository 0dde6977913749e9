#pragma once
// One region button of the multiplayer panel.
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

class RegionView : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Image> bg;
    std::shared_ptr<engine::Sprite> normal, selected;
    std::string region;
    engine::Ref<engine::Text> regionText;

    void SetUp(const std::string& rgn);
    void SelectButton();
};

}  // namespace game
