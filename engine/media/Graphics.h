#pragma once
// Copies between textures the way the GPU would: no readability check, resampled to the target.
#include <memory>

#include "engine/media/RenderTexture.h"
#include "engine/media/Texture.h"

namespace engine {

class Graphics {
public:
    static void Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& dest);
};

}  // namespace engine
