#include "game/multiplayer/SkinPicture.h"

#include "engine/core/Debug.h"

namespace game {

std::string SkinPicture::Check(std::span<const std::uint8_t> jpeg) {
    if (jpeg.empty()) return "no picture";
    if (jpeg.size() > kMaxBytes) return "too large (" + std::to_string(jpeg.size()) + " bytes)";
    int w = 0, h = 0;
    if (!engine::Texture2D::PeekImageSize(jpeg, w, h)) return "not a picture";
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || static_cast<long long>(w) * h > kMaxPixels)
        return "too many pixels (" + std::to_string(w) + "x" + std::to_string(h) + ")";
    return {};
}

std::shared_ptr<engine::Texture2D> SkinPicture::Decode(std::span<const std::uint8_t> jpeg, const std::string& from) {
    if (std::string why = Check(jpeg); !why.empty()) {
        if (why != "no picture") engine::Debug::LogWarning("Refused the bus picture of " + from + ": " + why);
        return nullptr;
    }
    auto texture = std::make_shared<engine::Texture2D>(2, 2, engine::TextureFormat::RGBA32, false);
    if (!texture->LoadImage(jpeg)) {
        engine::Debug::LogWarning("Refused the bus picture of " + from + ": it does not decode");
        return nullptr;
    }
    texture->Apply();
    texture->Compress(false);
    return texture;
}

}  // namespace game
