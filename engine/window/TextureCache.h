#pragma once
// The GPU copies of the engine's textures, uploaded again when their pixels change and freed
// when the texture is gone.
#include <map>
#include <memory>

#include "engine/media/Texture.h"

namespace engine::gfx {

class TextureCache {
public:
    TextureCache() = default;
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    ~TextureCache();

    // The GL texture name for `tex`, 0 for none. A texture a camera rendered into this frame
    // answers the render target's own colour texture.
    unsigned Get(const std::shared_ptr<Texture>& tex);
    // Marks the GL texture that holds a render texture's picture this frame, so no upload
    // replaces it.
    void SetRenderTarget(const Texture* tex, unsigned glName);
    void ClearRenderTargets() { targets_.clear(); }
    // Drops entries whose texture has gone.
    void Collect();

private:
    struct Entry {
        std::weak_ptr<Texture> source;
        unsigned name = 0;
        const void* data = nullptr;
        std::size_t size = 0;
        int version = -1;
        int width = 0, height = 0;
        int filter = -1, wrap = -1;
    };
    std::map<const Texture*, Entry> entries_;
    std::map<const Texture*, unsigned> targets_;
};

}  // namespace engine::gfx
