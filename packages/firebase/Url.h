#pragma once
// Request addresses: query values and path segments are percent-encoded here.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace firebase {

using QueryParams = std::vector<std::pair<std::string, std::string>>;

class Url {
public:
    // Percent-encodes everything but the unreserved characters A-Z a-z 0-9 - . _ ~
    static std::string Encode(std::string_view text);
    // Encodes each segment of a "/"-separated path and keeps the separators, so a key holding
    // a space, "?" or "%2F" reaches the server as that key and nothing else.
    static std::string EncodePath(std::string_view path);
    // `base` may carry a query of its own ("...?ns=accounts"); each param is appended encoded,
    // replacing a parameter of the same name already in `base`.
    static std::string WithQuery(const std::string& base, const QueryParams& params);
};

}  // namespace firebase
