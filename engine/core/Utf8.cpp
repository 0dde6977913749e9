#include "engine/core/Utf8.h"

#include <utf8proc.h>

#include <cstdlib>
#include <stdexcept>

namespace engine::utf8 {

namespace {

// Bytes of the code point at the start of `s`, or a negative utf8proc error.
utf8proc_ssize_t Next(std::string_view s, utf8proc_int32_t& cp) {
    return utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data()),
                            static_cast<utf8proc_ssize_t>(s.size()), &cp);
}

void Append(std::string& out, utf8proc_int32_t cp) {
    utf8proc_uint8_t buf[4];
    utf8proc_ssize_t n = utf8proc_encode_char(cp, buf);
    out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
}

}  // namespace

bool IsValid(std::string_view s) {
    while (!s.empty()) {
        utf8proc_int32_t cp;
        utf8proc_ssize_t n = Next(s, cp);
        if (n <= 0) return false;
        s.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::vector<std::string> Split(std::string_view s) {
    std::vector<std::string> out;
    while (!s.empty()) {
        utf8proc_int32_t cp;
        utf8proc_ssize_t n = Next(s, cp);
        size_t len = n > 0 ? static_cast<size_t>(n) : 1;
        out.emplace_back(s.substr(0, len));
        s.remove_prefix(len);
    }
    return out;
}

size_t Length(std::string_view s) {
    size_t count = 0;
    while (!s.empty()) {
        utf8proc_int32_t cp;
        utf8proc_ssize_t n = Next(s, cp);
        s.remove_prefix(n > 0 ? static_cast<size_t>(n) : 1);
        ++count;
    }
    return count;
}

std::u16string ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    while (!s.empty()) {
        utf8proc_int32_t cp;
        utf8proc_ssize_t n = Next(s, cp);
        if (n <= 0) throw std::runtime_error("invalid UTF-8");
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        s.remove_prefix(static_cast<size_t>(n));
    }
    return out;
}

std::string FromUtf16(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        utf8proc_int32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) throw std::runtime_error("lone surrogate");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            throw std::runtime_error("lone surrogate");
        }
        Append(out, cp);
    }
    return out;
}

std::optional<std::string> Nfc(std::string_view s) {
    utf8proc_uint8_t* out = nullptr;
    utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(s.data()),
                                      static_cast<utf8proc_ssize_t>(s.size()), &out,
                                      static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    if (n < 0) return std::nullopt;
    std::string result(reinterpret_cast<char*>(out), static_cast<size_t>(n));
    std::free(out);
    return result;
}

bool OnlyLettersAndDigits(std::string_view s) {
    bool afterLetter = false;
    while (!s.empty()) {
        utf8proc_int32_t c = 0;
        utf8proc_ssize_t used = Next(s, c);
        if (used <= 0) return false;
        switch (utf8proc_category(c)) {
            case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT:
            case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_LO: case UTF8PROC_CATEGORY_ND:
                afterLetter = true;
                break;
            case UTF8PROC_CATEGORY_MN: case UTF8PROC_CATEGORY_MC:
                if (!afterLetter) return false;
                break;
            default:
                return false;
        }
        s.remove_prefix(static_cast<size_t>(used));
    }
    return true;
}

}  // namespace engine::utf8
