#pragma once
// A render target: what a camera or a video player draws into, read back with ReadPixels.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/media/Texture.h"

namespace engine {

enum class RenderTextureFormat { Default, ARGB32, ARGBHalf, Depth };
enum class RenderTextureReadWrite { Default, Linear, sRGB };

class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, int depth = 24, RenderTextureFormat format = RenderTextureFormat::Default);

    int width() const override { return width_; }
    int height() const override { return height_; }
    int depth() const { return depth_; }
    RenderTextureFormat format() const { return format_; }
    const std::vector<std::uint8_t>& DevicePixels() const override { return pixels_; }
    std::vector<std::uint8_t>& MutablePixels() { return pixels_; }

    bool Create() { created_ = true; return true; }
    void Release() { created_ = false; }
    bool IsCreated() const { return created_; }

    // The target ReadPixels reads from; none means the screen.
    static inline std::shared_ptr<RenderTexture> active;

    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depth = 0,
                                                       RenderTextureFormat format = RenderTextureFormat::Default,
                                                       RenderTextureReadWrite readWrite = RenderTextureReadWrite::Default);
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& rt);
    static int temporaryCount();

private:
    int width_;
    int height_;
    int depth_;
    RenderTextureFormat format_;
    bool created_ = false;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace engine
