#include "server/common/PathPattern.h"

#include <algorithm>
#include <stdexcept>

namespace server {

PathPattern::PathPattern(Kind kind, std::string prefix, std::string suffix)
    : kind_(kind), prefix_(std::move(prefix)), suffix_(std::move(suffix)) {}

PathPattern::PathPattern(std::string exact) : PathPattern(Kind::Exact, std::move(exact), "") {
    if (prefix_.find_first_of("()[]*+?\\^$|") != std::string::npos)
        throw std::invalid_argument("route \"" + prefix_ + "\" looks like a regular expression; use a PathPattern");
}

PathPattern PathPattern::Prefix(std::string prefix) { return {Kind::Any, std::move(prefix), ""}; }

PathPattern PathPattern::Suffix(std::string suffix) { return {Kind::Any, "", std::move(suffix)}; }

PathPattern PathPattern::Segment(std::string prefix, std::string suffix) {
    return {Kind::Segment, std::move(prefix), std::move(suffix)};
}

PathPattern PathPattern::Word(std::string prefix) { return {Kind::Word, std::move(prefix), ""}; }

bool PathPattern::Match(std::string_view path, std::vector<std::string>& captures) const {
    captures.clear();
    if (kind_ == Kind::Exact) return path == prefix_;
    if (path.size() < prefix_.size() + suffix_.size()) return false;
    if (path.substr(0, prefix_.size()) != prefix_) return false;
    if (path.substr(path.size() - suffix_.size()) != suffix_) return false;
    const std::string_view middle = path.substr(prefix_.size(), path.size() - prefix_.size() - suffix_.size());
    switch (kind_) {
        case Kind::Any: break;
        case Kind::Segment:
            if (middle.find('/') != std::string_view::npos) return false;
            break;
        case Kind::Word:
            if (middle.empty() || !std::all_of(middle.begin(), middle.end(), [](char c) {
                    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
                }))
                return false;
            break;
        case Kind::Exact: break;
    }
    captures.emplace_back(middle);
    return true;
}

}  // namespace server
