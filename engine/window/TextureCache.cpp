#include "engine/window/TextureCache.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/media/RenderTexture.h"
#include "engine/media/Texture2D.h"

namespace engine::gfx {

namespace {

GLint Wrap(TextureWrapMode m) {
    switch (m) {
        case TextureWrapMode::Clamp: return GL_CLAMP_TO_EDGE;
        case TextureWrapMode::Mirror: return GL_MIRRORED_REPEAT;
        case TextureWrapMode::MirrorOnce: return GL_MIRRORED_REPEAT;
        case TextureWrapMode::Repeat: break;
    }
    return GL_REPEAT;
}

}  // namespace

TextureCache::~TextureCache() {
    for (auto& [k, e] : entries_) glDeleteTextures(1, &e.name);
}

void TextureCache::SetRenderTarget(const Texture* tex, unsigned glName) { targets_[tex] = glName; }

unsigned TextureCache::Get(const std::shared_ptr<Texture>& tex) {
    if (!tex) return 0;
    if (auto t = targets_.find(tex.get()); t != targets_.end()) return t->second;
    const auto& pixels = tex->DevicePixels();
    if (pixels.size() < static_cast<std::size_t>(tex->width()) * tex->height() * 4) return 0;
    auto& e = entries_[tex.get()];
    if (e.source.expired() && e.name) {  // the address was reused by a new texture
        glDeleteTextures(1, &e.name);
        e = Entry{};
    }
    e.source = tex;
    auto* t2d = dynamic_cast<const Texture2D*>(tex.get());
    // A picture's pixels change with Apply; anything else (video targets) may change any frame.
    int version = t2d ? t2d->applyCount() : e.version + 1;
    if (!e.name) glGenTextures(1, &e.name);
    glBindTexture(GL_TEXTURE_2D, e.name);
    if (version != e.version || pixels.data() != e.data || pixels.size() != e.size || e.width != tex->width() ||
        e.height != tex->height()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width(), tex->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
        e.version = version;
        e.data = pixels.data();
        e.size = pixels.size();
        e.width = tex->width();
        e.height = tex->height();
        e.filter = -1;
    }
    int filter = static_cast<int>(tex->filterMode), wrap = static_cast<int>(tex->wrapMode);
    if (filter != e.filter || wrap != e.wrap) {
        GLint f = tex->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, Wrap(tex->wrapMode));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, Wrap(tex->wrapMode));
        e.filter = filter;
        e.wrap = wrap;
    }
    return e.name;
}

void TextureCache::Collect() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.name);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::gfx
