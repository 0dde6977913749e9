#pragma once
// A picture straight from a texture (a loaded picture or a video's render target).
#include <memory>

#include "engine/ui/Graphic.h"

namespace engine {

class Texture;

class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;

    // The rect takes the texture's size in pixels; nothing happens without a texture.
    void SetNativeSize();
};

}  // namespace engine
