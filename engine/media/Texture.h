#pragma once
// What a material slot or a video target holds: a picture of some size, on the CPU here since
// there is no GPU in the headless engine.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp, Mirror, MirrorOnce };

class Texture {
public:
    virtual ~Texture() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // RGBA8, bottom row first, width * height * 4 bytes.
    virtual const std::vector<std::uint8_t>& DevicePixels() const = 0;

    std::string name;
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    int anisoLevel = 1;

protected:
    Texture() = default;
    Texture(const Texture&) = default;
    Texture& operator=(const Texture&) = default;
};

}  // namespace engine
