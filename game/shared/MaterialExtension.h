#pragma once
#include <memory>
#include <string>

#include "engine/media/Renderer.h"
#include "engine/media/Texture.h"

namespace game {

class MaterialExtension {
public:
    // Through the renderer's own property block, so the shared material stays untouched.
    static void SetCustomTexture(engine::Renderer* renderer, const std::string& property,
                                 const std::shared_ptr<engine::Texture>& tex);
};

}  // namespace game
