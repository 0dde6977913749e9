#pragma once
#include <memory>
#include <string>

#include "engine/media/Texture2D.h"

namespace game {

// A gallery picture pair worn by one bus; a texture is null when no picture was stored for it.
struct BusCustomSkin {
    std::string cutsomSkinBusId;
    std::shared_ptr<engine::Texture2D> bodyTexture;
    std::shared_ptr<engine::Texture2D> glassTexture;
};

}  // namespace game
