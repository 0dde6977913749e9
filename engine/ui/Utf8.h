#pragma once
// Splitting text into characters (UTF-8 code points) for limits and widths that count what the
// player sees, not bytes.
#include <string>
#include <string_view>
#include <vector>

namespace engine::utf8 {

// A stray byte that starts no valid sequence counts as one character of its own.
inline std::vector<std::string> Split(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
        if (i + len > s.size()) len = 1;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) { len = 1; break; }
        out.emplace_back(s.substr(i, len));
        i += len;
    }
    return out;
}

inline size_t Length(std::string_view s) { return Split(s).size(); }

}  // namespace engine::utf8
