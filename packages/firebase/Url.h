#pragma once
// Request addresses: query values are percent-encoded here; path segments are the caller's.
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
    // `base` may carry a query of its own ("...?ns=accounts"); each param is appended encoded,
    // replacing a parameter of the same name already in `base`.
    static std::string WithQuery(const std::string& base, const QueryParams& params);
};

}  // namespace firebase
