#pragma once
// A validated database location: a list of keys from the root.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cloud {

class DbPath {
public:
    static constexpr std::size_t kMaxDepth = 32;
    static constexpr std::size_t kMaxKeyBytes = 768;

    DbPath() = default;

    // A URL path ("/users/abc/"): empty segments are skipped; a bad key or a path deeper than
    // kMaxDepth is an RtdbError with Firebase's invalid-path texts.
    static DbPath FromUrl(std::string_view text);
    // A relative path inside a body or a rule ("a/b"); false when a key is invalid or none is given.
    static bool TryRelative(std::string_view text, DbPath& out);
    static bool IsValidKey(std::string_view key);

    const std::vector<std::string>& Keys() const { return keys_; }
    std::size_t Depth() const { return keys_.size(); }
    bool IsRoot() const { return keys_.empty(); }
    const std::string& Last() const { return keys_.back(); }

    DbPath Child(const std::string& key) const&;
    DbPath Child(const std::string& key) &&;  // reuses this path's keys
    DbPath Concat(const DbPath& rel) const;
    DbPath Parent() const&;
    DbPath Parent() &&;
    DbPath Prefix(std::size_t depth) const;  // the first depth keys
    bool Contains(const DbPath& other) const;   // other is this path or below it
    DbPath RelativeTo(const DbPath& ancestor) const;  // requires ancestor.Contains(*this)

    // "" for the root, "/a/b" below it: every descendant's key starts with StorageKey() + "/".
    std::string StorageKey() const;
    std::string ToString() const;  // "a/b", "" for the root

    bool operator==(const DbPath& other) const = default;

private:
    std::vector<std::string> keys_;
};

}  // namespace cloud
