#pragma once
// Percent-decoding of request targets.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace server::http {

// "%41b" -> "Ab"; with plusIsSpace (query text) '+' is a space. nullopt for a broken escape.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace);

// "a=1&b=%20" -> {a:1, b:" "}; a pair that does not decode is skipped.
std::multimap<std::string, std::string> ParseQuery(std::string_view text);

}  // namespace server::http
