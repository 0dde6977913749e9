#pragma once
// A route's path pattern, matched by comparing text rather than by a regular expression: the
// standard library's regex recurses once per character, so an outside path of a few thousand
// characters could exhaust a server thread's stack.
#include <string>
#include <string_view>
#include <vector>

namespace server {

class PathPattern {
public:
    // The path exactly. Text that looks like a regular expression is refused, as a route written
    // for the old matcher would otherwise never match.
    PathPattern(std::string exact);  // NOLINT(google-explicit-constructor): a plain path reads best
    PathPattern(const char* exact) : PathPattern(std::string(exact)) {}

    // prefix, then anything (captured, may be empty).
    static PathPattern Prefix(std::string prefix);
    // Anything (captured, may be empty), then suffix.
    static PathPattern Suffix(std::string suffix);
    // prefix, one path segment without '/' (captured, may be empty), then suffix.
    static PathPattern Segment(std::string prefix, std::string suffix = "");
    // prefix, then one or more ASCII letters (captured).
    static PathPattern Word(std::string prefix);

    // On a match, captures holds what the pattern captured (nothing for an exact path).
    bool Match(std::string_view path, std::vector<std::string>& captures) const;

private:
    enum class Kind { Exact, Any, Segment, Word };
    PathPattern(Kind kind, std::string prefix, std::string suffix);

    Kind kind_;
    std::string prefix_;
    std::string suffix_;
};

}  // namespace server
