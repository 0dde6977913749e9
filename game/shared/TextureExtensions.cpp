/*
 * Wraps a texture in a sprite, or returns null for a null texture. At this scale a 200 by 100
 * texture measures 2 by 1 units.
 */
#include "game/shared/TextureExtensions.h"

namespace game {

std::shared_ptr<engine::Sprite> TextureExtensions::CreateSpirte(const std::shared_ptr<engine::Texture2D>& tex) {
    if (!tex) return nullptr;
    return engine::Sprite::Create(tex,
                                  engine::Rect(0.f, 0.f, static_cast<float>(tex->width()),
                                               static_cast<float>(tex->height())),
                                  engine::Vector2(0.5f, 0.5f), 100.f);
}

}  // namespace game
