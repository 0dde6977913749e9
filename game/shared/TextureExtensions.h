#pragma once
#include <memory>

#include "engine/media/Sprite.h"
#include "engine/media/Texture2D.h"

namespace game {

class TextureExtensions {
public:
    // A sprite over the whole texture, pivot at the centre, 100 pixels per unit.
    static std::shared_ptr<engine::Sprite> CreateSpirte(const std::shared_ptr<engine::Texture2D>& tex);
};

}  // namespace game
