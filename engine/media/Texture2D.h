#pragma once
// A picture held as RGBA8 pixels, row 0 at the bottom like the rest of the engine's texture
// coordinates. PNG and JPEG go through stb.
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/media/Rect.h"
#include "engine/media/Texture.h"

namespace engine {

// Formats only describe what the picture claims to carry; pixels are always stored as RGBA8.
enum class TextureFormat { Alpha8, RGB24, RGBA32, ARGB32, DXT1, DXT5 };

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Color32& o) const = default;
};

// CPU access to a texture that was marked not readable (as the device would refuse it).
class TextureNotReadableException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Texture2D : public Texture {
public:
    // Starts transparent black; sizes below 1 are refused with std::invalid_argument.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true,
              bool linear = false);

    int width() const override { return width_; }
    int height() const override { return height_; }
    TextureFormat format() const { return format_; }
    bool mipmap() const { return mipChain_; }
    int mipmapCount() const;
    bool isReadable() const { return readable_; }
    bool linear() const { return linear_; }     // false: sRGB colour data
    bool compressed() const { return format_ == TextureFormat::DXT1 || format_ == TextureFormat::DXT5; }

    // Decodes PNG or JPEG and takes the picture's size; false (texture unchanged) for anything else.
    bool LoadImage(std::span<const std::uint8_t> data, bool markNonReadable = false);
    bool LoadImage(const std::string& data, bool markNonReadable = false);
    // The size a PNG or JPEG claims in its header, without decoding it; false for anything else.
    static bool PeekImageSize(std::span<const std::uint8_t> data, int& width, int& height);

    // Empty when the texture is not readable or has no pixels.
    std::vector<std::uint8_t> EncodeToJPG(int quality = 75) const;
    std::vector<std::uint8_t> EncodeToPNG() const;

    // Coordinates outside the texture are clamped to the edge, as the wrap-less read would.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    std::vector<Color> GetPixels() const;
    void SetPixels(const std::vector<Color>& colors);  // size must be width * height
    std::vector<Color32> GetPixels32() const;
    void SetPixels32(const std::vector<Color32>& colors);
    const std::vector<std::uint8_t>& GetRawTextureData() const;
    // What the device holds, readable or not: blits and captures read this.
    const std::vector<std::uint8_t>& DevicePixels() const override { return pixels_; }
    // Fills from the active render texture; the rectangle is cut to both pictures.
    void ReadPixels(Rect source, int destX, int destY);

    // Uploads pending pixel changes; optionally frees the CPU copy as the device would.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
    // New size with undefined (cleared) content.
    bool Reinitialize(int width, int height);
    // Resamples the content to a new size.
    bool Resample(int width, int height);
    // Shrinks so the longest side is at most maxSize, keeping the aspect; never enlarges.
    bool ScaleDownToFit(int maxSize);
    // Marks the texture block-compressed; the stand-in keeps its pixels as they are.
    void Compress(bool highQuality);

    int applyCount() const { return applyCount_; }

private:
    void RequireReadable(const char* what) const;
    std::size_t Index(int x, int y) const;

    int width_ = 0;
    int height_ = 0;
    TextureFormat format_;
    bool mipChain_;
    bool linear_;
    bool readable_ = true;
    int applyCount_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace engine
