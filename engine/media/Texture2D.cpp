#include "engine/media/Texture2D.h"

#include <algorithm>
#include <cmath>

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/media/PixelOps.h"
#include "engine/media/RenderTexture.h"

namespace engine {

namespace {

std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(v) * 255.f)); }

bool HasAlpha(TextureFormat f) { return f != TextureFormat::RGB24 && f != TextureFormat::DXT1; }

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain, bool linear)
    : width_(width), height_(height), format_(format), mipChain_(mipChain), linear_(linear) {
    if (width < 1 || height < 1) throw std::invalid_argument("Texture2D needs a size of at least 1x1");
    pixels_.assign(static_cast<std::size_t>(width) * height * 4, 0);
}

int Texture2D::mipmapCount() const {
    if (!mipChain_) return 1;
    return 1 + static_cast<int>(std::floor(std::log2(static_cast<double>(std::max(width_, height_)))));
}

void Texture2D::RequireReadable(const char* what) const {
    if (!readable_)
        throw TextureNotReadableException(std::string(what) + ": texture '" + name +
                                          "' is not readable, its pixels are not accessible from scripts");
}

std::size_t Texture2D::Index(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return (static_cast<std::size_t>(y) * width_ + x) * 4;
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> data, bool markNonReadable) {
    if (data.empty() || data.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    int w = 0, h = 0, comp = 0;
    stbi_uc* decoded = stbi_load_from_memory(data.data(), static_cast<int>(data.size()), &w, &h, &comp, 4);
    if (!decoded) return false;
    std::vector<std::uint8_t> px(decoded, decoded + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(decoded);
    pixels::FlipRows(px, w, h);
    width_ = w;
    height_ = h;
    pixels_ = std::move(px);
    format_ = (comp == 2 || comp == 4) ? TextureFormat::RGBA32 : TextureFormat::RGB24;
    readable_ = !markNonReadable;
    ++applyCount_;
    return true;
}

bool Texture2D::PeekImageSize(std::span<const std::uint8_t> data, int& width, int& height) {
    if (data.empty() || data.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    int comp = 0;
    return stbi_info_from_memory(data.data(), static_cast<int>(data.size()), &width, &height, &comp) != 0;
}

bool Texture2D::LoadImage(const std::string& data, bool markNonReadable) {
    return LoadImage(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), markNonReadable);
}

std::vector<std::uint8_t> Texture2D::EncodeToJPG(int quality) const {
    std::vector<std::uint8_t> out;
    if (!readable_) return out;
    std::vector<std::uint8_t> topDown = pixels_;
    pixels::FlipRows(topDown, width_, height_);
    if (!stbi_write_jpg_to_func(AppendBytes, &out, width_, height_, 4, topDown.data(), std::clamp(quality, 1, 100)))
        out.clear();
    return out;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    std::vector<std::uint8_t> out;
    if (!readable_) return out;
    std::vector<std::uint8_t> topDown = pixels_;
    pixels::FlipRows(topDown, width_, height_);
    int comp = 4;
    if (!HasAlpha(format_)) {  // drop the channel the format does not carry
        std::vector<std::uint8_t> rgb;
        rgb.reserve(static_cast<std::size_t>(width_) * height_ * 3);
        for (std::size_t i = 0; i < topDown.size(); i += 4) rgb.insert(rgb.end(), {topDown[i], topDown[i + 1], topDown[i + 2]});
        topDown = std::move(rgb);
        comp = 3;
    }
    if (!stbi_write_png_to_func(AppendBytes, &out, width_, height_, comp, topDown.data(), width_ * comp)) out.clear();
    return out;
}

Color Texture2D::GetPixel(int x, int y) const {
    RequireReadable("GetPixel");
    const std::uint8_t* p = &pixels_[Index(x, y)];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

void Texture2D::SetPixel(int x, int y, Color c) {
    RequireReadable("SetPixel");
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = &pixels_[Index(x, y)];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = HasAlpha(format_) ? ToByte(c.a) : 255;
}

std::vector<Color> Texture2D::GetPixels() const {
    RequireReadable("GetPixels");
    std::vector<Color> out(static_cast<std::size_t>(width_) * height_);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = {pixels_[i * 4] / 255.f, pixels_[i * 4 + 1] / 255.f, pixels_[i * 4 + 2] / 255.f, pixels_[i * 4 + 3] / 255.f};
    return out;
}

void Texture2D::SetPixels(const std::vector<Color>& colors) {
    RequireReadable("SetPixels");
    if (colors.size() != static_cast<std::size_t>(width_) * height_)
        throw std::invalid_argument("SetPixels: the array size does not match the texture size");
    const bool alpha = HasAlpha(format_);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        pixels_[i * 4] = ToByte(colors[i].r);
        pixels_[i * 4 + 1] = ToByte(colors[i].g);
        pixels_[i * 4 + 2] = ToByte(colors[i].b);
        pixels_[i * 4 + 3] = alpha ? ToByte(colors[i].a) : 255;
    }
}

std::vector<Color32> Texture2D::GetPixels32() const {
    RequireReadable("GetPixels32");
    std::vector<Color32> out(static_cast<std::size_t>(width_) * height_);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = {pixels_[i * 4], pixels_[i * 4 + 1], pixels_[i * 4 + 2], pixels_[i * 4 + 3]};
    return out;
}

void Texture2D::SetPixels32(const std::vector<Color32>& colors) {
    RequireReadable("SetPixels32");
    if (colors.size() != static_cast<std::size_t>(width_) * height_)
        throw std::invalid_argument("SetPixels32: the array size does not match the texture size");
    const bool alpha = HasAlpha(format_);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        pixels_[i * 4] = colors[i].r;
        pixels_[i * 4 + 1] = colors[i].g;
        pixels_[i * 4 + 2] = colors[i].b;
        pixels_[i * 4 + 3] = alpha ? colors[i].a : 255;
    }
}

const std::vector<std::uint8_t>& Texture2D::GetRawTextureData() const {
    RequireReadable("GetRawTextureData");
    return pixels_;
}

void Texture2D::ReadPixels(Rect source, int destX, int destY) {
    RequireReadable("ReadPixels");
    const auto& rt = RenderTexture::active;
    if (!rt) return;  // the screen has nothing to read in the headless engine
    const int sx = static_cast<int>(source.x), sy = static_cast<int>(source.y);
    const int w = std::min({static_cast<int>(source.width), rt->width() - sx, width_ - destX});
    const int h = std::min({static_cast<int>(source.height), rt->height() - sy, height_ - destY});
    if (sx < 0 || sy < 0 || destX < 0 || destY < 0) return;
    const auto& src = rt->DevicePixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t from = (static_cast<std::size_t>(sy + y) * rt->width() + sx + x) * 4;
            const std::size_t to = (static_cast<std::size_t>(destY + y) * width_ + destX + x) * 4;
            std::copy_n(src.begin() + static_cast<std::ptrdiff_t>(from), 4, pixels_.begin() + static_cast<std::ptrdiff_t>(to));
            if (!HasAlpha(format_)) pixels_[to + 3] = 255;
        }
}

void Texture2D::Apply(bool, bool makeNoLongerReadable) {
    ++applyCount_;
    if (makeNoLongerReadable) readable_ = false;
}

bool Texture2D::Reinitialize(int width, int height) {
    if (width < 1 || height < 1) return false;
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width) * height * 4, 0);
    return true;
}

bool Texture2D::Resample(int width, int height) {
    if (width < 1 || height < 1) return false;
    pixels_ = pixels::Resize(pixels_, width_, height_, width, height, !linear_);
    width_ = width;
    height_ = height;
    return true;
}

bool Texture2D::ScaleDownToFit(int maxSize) {
    if (maxSize < 1) return false;
    const int longest = std::max(width_, height_);
    if (longest <= maxSize) return true;
    const double k = static_cast<double>(maxSize) / longest;
    const int w = std::max(1, static_cast<int>(std::lround(width_ * k)));
    const int h = std::max(1, static_cast<int>(std::lround(height_ * k)));
    return Resample(std::min(w, maxSize), std::min(h, maxSize));
}

void Texture2D::Compress(bool) {
    format_ = HasAlpha(format_) ? TextureFormat::DXT5 : TextureFormat::DXT1;
}

}  // namespace engine
