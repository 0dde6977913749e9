#include "server/rooms/TextCheck.h"

#include <cctype>

#include <utf8proc.h>

namespace rooms {

namespace {

template <class F>
bool EachCodePoint(std::string_view s, F&& f) {
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(s.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(s.size());
    while (left > 0) {
        utf8proc_int32_t cp = 0;
        const utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
        if (n <= 0 || cp < 0) return false;
        if (!f(cp)) return false;
        p += n;
        left -= n;
    }
    return true;
}

}  // namespace

bool IsUtf8(std::string_view s) {
    return EachCodePoint(s, [](utf8proc_int32_t) { return true; });
}

bool TextsAreUtf8(const msgpack::object& o) {
    switch (o.type) {
        case msgpack::type::STR: return IsUtf8(std::string_view(o.via.str.ptr, o.via.str.size));
        case msgpack::type::ARRAY:
            for (std::uint32_t i = 0; i < o.via.array.size; ++i)
                if (!TextsAreUtf8(o.via.array.ptr[i])) return false;
            return true;
        case msgpack::type::MAP:
            for (std::uint32_t i = 0; i < o.via.map.size; ++i)
                if (!TextsAreUtf8(o.via.map.ptr[i].key) || !TextsAreUtf8(o.via.map.ptr[i].val)) return false;
            return true;
        default: return true;
    }
}

bool IsShowableName(std::string_view s) {
    bool visible = false;
    const bool ok = EachCodePoint(s, [&](utf8proc_int32_t cp) {
        switch (utf8proc_category(cp)) {
            case UTF8PROC_CATEGORY_CC:
            case UTF8PROC_CATEGORY_CF:
            case UTF8PROC_CATEGORY_CO:
            case UTF8PROC_CATEGORY_CS:
            case UTF8PROC_CATEGORY_CN:
            case UTF8PROC_CATEGORY_ZL:
            case UTF8PROC_CATEGORY_ZP: return false;
            case UTF8PROC_CATEGORY_ZS: return true;
            default: visible = true; return true;
        }
    });
    return ok && visible;
}

std::string PercentEncoded(std::string_view s, std::string_view alsoKept) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || alsoKept.find(static_cast<char>(c)) != std::string_view::npos) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

}  // namespace rooms
