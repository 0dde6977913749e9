#include "engine/media/PixelOps.h"

#include <algorithm>
#include <cstring>

#include <stb_image_resize.h>

namespace engine::pixels {

std::vector<std::uint8_t> Resize(const std::vector<std::uint8_t>& src, int srcW, int srcH, int dstW, int dstH,
                                 bool srgb) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(dstW) * dstH * 4);
    if (srcW == dstW && srcH == dstH) return src;
    int ok = srgb ? stbir_resize_uint8_srgb(src.data(), srcW, srcH, 0, out.data(), dstW, dstH, 0, 4, 3, 0)
                  : stbir_resize_uint8(src.data(), srcW, srcH, 0, out.data(), dstW, dstH, 0, 4);
    if (!ok) std::fill(out.begin(), out.end(), 0);
    return out;
}

void FlipRows(std::vector<std::uint8_t>& rgba, int width, int height) {
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> tmp(stride);
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = rgba.data() + stride * y;
        std::uint8_t* b = rgba.data() + stride * (height - 1 - y);
        std::memcpy(tmp.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, tmp.data(), stride);
    }
}

}  // namespace engine::pixels
