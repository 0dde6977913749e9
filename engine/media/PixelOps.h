#pragma once
// RGBA8 helpers shared by textures, render targets and captures.
#include <cstdint>
#include <vector>

namespace engine::pixels {

// Resamples a bottom-up RGBA8 picture; sRGB data is filtered in linear light.
std::vector<std::uint8_t> Resize(const std::vector<std::uint8_t>& src, int srcW, int srcH, int dstW, int dstH,
                                 bool srgb);
// Turns a top-down picture bottom-up or back.
void FlipRows(std::vector<std::uint8_t>& rgba, int width, int height);

}  // namespace engine::pixels
