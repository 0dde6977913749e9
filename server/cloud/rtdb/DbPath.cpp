#include "server/cloud/rtdb/DbPath.h"

#include "server/cloud/rtdb/RtdbError.h"

namespace cloud {
namespace {

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        unsigned int cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= s.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += extra + 1;
    }
    return true;
}

std::vector<std::string> Split(std::string_view text) {
    std::vector<std::string> keys;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) keys.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return keys;
}

}  // namespace

bool DbPath::IsValidKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxKeyBytes) return false;
    for (char ch : key) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) return false;
        switch (ch) {
            case '.':
            case '$':
            case '#':
            case '[':
            case ']':
            case '/':
                return false;
            default:
                break;
        }
    }
    return IsValidUtf8(key);
}

DbPath DbPath::FromUrl(std::string_view text) {
    DbPath path;
    path.keys_ = Split(text);
    for (const auto& key : path.keys_) {
        if (!IsValidKey(key)) throw RtdbError(400, RtdbError::kInvalidPath);
    }
    if (path.Depth() > kMaxDepth) throw RtdbError(400, RtdbError::kTooDeep);
    return path;
}

bool DbPath::TryRelative(std::string_view text, DbPath& out) {
    DbPath path;
    path.keys_ = Split(text);
    if (path.keys_.empty()) return false;
    for (const auto& key : path.keys_) {
        if (!IsValidKey(key)) return false;
    }
    out = std::move(path);
    return true;
}

DbPath DbPath::Child(const std::string& key) const {
    DbPath p = *this;
    p.keys_.push_back(key);
    return p;
}

DbPath DbPath::Concat(const DbPath& rel) const {
    DbPath p = *this;
    p.keys_.insert(p.keys_.end(), rel.keys_.begin(), rel.keys_.end());
    return p;
}

DbPath DbPath::Parent() const {
    DbPath p = *this;
    if (!p.keys_.empty()) p.keys_.pop_back();
    return p;
}

bool DbPath::Contains(const DbPath& other) const {
    if (other.keys_.size() < keys_.size()) return false;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] != other.keys_[i]) return false;
    }
    return true;
}

DbPath DbPath::RelativeTo(const DbPath& ancestor) const {
    DbPath p;
    p.keys_.assign(keys_.begin() + static_cast<std::ptrdiff_t>(ancestor.keys_.size()), keys_.end());
    return p;
}

std::string DbPath::StorageKey() const {
    std::string s;
    for (const auto& k : keys_) {
        s += '/';
        s += k;
    }
    return s;
}

std::string DbPath::ToString() const {
    std::string s = StorageKey();
    return s.empty() ? s : s.substr(1);
}

}  // namespace cloud
