#include "engine/media/RenderTexture.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

namespace {
int liveTemporaries = 0;
}

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : width_(width), height_(height), depth_(depth), format_(format) {
    if (width < 1 || height < 1) throw std::invalid_argument("RenderTexture needs a size of at least 1x1");
    pixels_.assign(static_cast<std::size_t>(width) * height * 4, 0);
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth, RenderTextureFormat format,
                                                           RenderTextureReadWrite) {
    auto rt = std::make_shared<RenderTexture>(width, height, depth, format);
    rt->Create();
    ++liveTemporaries;
    return rt;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& rt) {
    if (!rt || !rt->IsCreated()) return;
    rt->Release();
    liveTemporaries = std::max(0, liveTemporaries - 1);
}

int RenderTexture::temporaryCount() { return liveTemporaries; }

}  // namespace engine
