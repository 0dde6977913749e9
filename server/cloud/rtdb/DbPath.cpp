#include "server/cloud/rtdb/DbPath.h"

#include <algorithm>

#include <utf8proc.h>

#include "server/cloud/rtdb/RtdbError.h"

namespace cloud {
namespace {

// The server links nothing of the engine, so it asks utf8proc itself; one table tests both.
bool IsValidUtf8(std::string_view s) {
    while (!s.empty()) {
        utf8proc_int32_t cp;
        utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data()),
                                              static_cast<utf8proc_ssize_t>(s.size()), &cp);
        if (n <= 0) return false;
        s.remove_prefix(static_cast<std::size_t>(n));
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

DbPath DbPath::Child(const std::string& key) const& {
    DbPath p;
    p.keys_.reserve(keys_.size() + 1);
    p.keys_ = keys_;
    p.keys_.push_back(key);
    return p;
}

DbPath DbPath::Child(const std::string& key) && {
    keys_.push_back(key);
    return std::move(*this);
}

DbPath DbPath::Concat(const DbPath& rel) const {
    DbPath p = *this;
    p.keys_.insert(p.keys_.end(), rel.keys_.begin(), rel.keys_.end());
    return p;
}

DbPath DbPath::Parent() const& { return Prefix(keys_.empty() ? 0 : keys_.size() - 1); }

DbPath DbPath::Parent() && {
    if (!keys_.empty()) keys_.pop_back();
    return std::move(*this);
}

DbPath DbPath::Prefix(std::size_t depth) const {
    DbPath p;
    p.keys_.assign(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(std::min(depth, keys_.size())));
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
