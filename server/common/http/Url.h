#pragma once
// Percent-decoding of request targets, and the few address and header pieces the servers read.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace server::http {

// "%41b" -> "Ab"; with plusIsSpace (query text) '+' is a space. nullopt for a broken escape.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace);

// "a=1&b=%20" -> {a:1, b:" "}; a pair that does not decode is skipped.
std::multimap<std::string, std::string> ParseQuery(std::string_view text);

// "https://host:1/a/b?x=1" -> {"https://host:1", "/a/b", "x=1"}; nullopt unless http(s) with a host.
struct HttpAddress {
    std::string origin;
    std::string path;  // may be empty
    std::string query;  // without the '?'
};
std::optional<HttpAddress> SplitHttpAddress(std::string_view address);

// The max-age of a Cache-Control value, capped at a year; nullopt when it names none.
std::optional<int> MaxAgeSeconds(std::string_view cacheControl);

}  // namespace server::http
