#pragma once
// The service regions a client may connect to; each is a world of its own.
#include <array>
#include <string_view>

namespace rooms::wire {

inline constexpr std::array<std::string_view, 14> kRegionCodes = {
    "asia", "tr", "au", "cae", "eu", "in", "jp", "ru", "rue", "za", "sa", "kr", "us", "usw"};

inline bool IsRegionCode(std::string_view code) {
    for (auto c : kRegionCodes)
        if (c == code) return true;
    return false;
}

}  // namespace rooms::wire
