/*
 * Overrides one texture on a single renderer; a null renderer is ignored.
 */
#include "game/shared/MaterialExtension.h"

namespace game {

void MaterialExtension::SetCustomTexture(engine::Renderer* renderer, const std::string& property,
                                         const std::shared_ptr<engine::Texture>& tex) {
    if (!renderer) return;
    engine::MaterialPropertyBlock block;
    // Reads the current block first, so overrides already set on it are kept.
    renderer->GetPropertyBlock(block);
    block.SetTexture(property, tex);
    renderer->SetPropertyBlock(block);
}

}  // namespace game
