#pragma once
// A bus picture received from another player: bounded in bytes and pixels before it is decoded,
// so a bad or oversized one is refused whole instead of shown half-decoded.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/media/Texture2D.h"

namespace game {

class SkinPicture {
public:
    SkinPicture() = delete;

    static constexpr std::size_t kMaxBytes = 2u << 20;  // 2 MiB
    static constexpr int kMaxSide = 4096;
    static constexpr long long kMaxPixels = 2048LL * 2048LL;

    // Empty when acceptable, else why not.
    static std::string Check(std::span<const std::uint8_t> jpeg);
    // The decoded picture, or none (with the reason logged under `from`).
    static std::shared_ptr<engine::Texture2D> Decode(std::span<const std::uint8_t> jpeg, const std::string& from);
};

}  // namespace game
