/*
 * Replaces the destination's pixels with the source's, resized to the destination's dimensions; a
 * null on either side makes the call do nothing.
 */
#include "engine/media/Graphics.h"

#include "engine/media/PixelOps.h"

namespace engine {

void Graphics::Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& dest) {
    if (!source || !dest) return;
    dest->MutablePixels() =
        pixels::Resize(source->DevicePixels(), source->width(), source->height(), dest->width(), dest->height(), true);
}

}  // namespace engine
