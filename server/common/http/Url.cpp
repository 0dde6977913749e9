#include "server/common/http/Url.h"

#include <algorithm>
#include <cctype>

namespace server::http {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // Runs without escapes (an ID token is one) are copied whole.
        const std::size_t next = std::min(text.find('%', i), text.size());
        const std::size_t from = out.size();
        out.append(text.data() + i, next - i);
        if (plusIsSpace) {
            // Looked for with find (memchr), not compared one character at a time.
            for (auto plus = out.find('+', from); plus != std::string::npos; plus = out.find('+', plus + 1)) out[plus] = ' ';
        }
        i = next;
        if (i == text.size()) break;
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = HexValue(text[i + 1]);
        const int lo = HexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 3;
    }
    return out;
}

std::multimap<std::string, std::string> ParseQuery(std::string_view text) {
    std::multimap<std::string, std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view pair = text.substr(start, end - start);
        if (!pair.empty()) {
            const auto eq = pair.find('=');
            auto key = PercentDecode(pair.substr(0, eq), true);
            auto value = eq == std::string_view::npos ? std::optional<std::string>("")
                                                      : PercentDecode(pair.substr(eq + 1), true);
            if (key && value) out.emplace(std::move(*key), std::move(*value));
        }
        start = end + 1;
    }
    return out;
}

std::optional<HttpAddress> SplitHttpAddress(std::string_view address) {
    std::size_t start = 0;
    if (address.rfind("http://", 0) == 0) start = 7;
    else if (address.rfind("https://", 0) == 0) start = 8;
    else return std::nullopt;
    const std::size_t hostEnd = std::min(address.find_first_of("/?", start), address.size());
    if (hostEnd == start) return std::nullopt;
    HttpAddress out;
    out.origin = std::string(address.substr(0, hostEnd));
    const std::size_t queryAt = std::min(address.find('?', hostEnd), address.size());
    out.path = std::string(address.substr(hostEnd, queryAt - hostEnd));
    if (queryAt < address.size()) out.query = std::string(address.substr(queryAt + 1));
    return out;
}

std::optional<int> MaxAgeSeconds(std::string_view cacheControl) {
    constexpr std::string_view kName = "max-age=";
    constexpr long long kYear = 365LL * 24 * 3600;
    for (std::size_t at = cacheControl.find(kName); at != std::string_view::npos;
         at = cacheControl.find(kName, at + 1)) {
        std::size_t i = at + kName.size();
        if (i >= cacheControl.size() || !std::isdigit(static_cast<unsigned char>(cacheControl[i]))) continue;
        long long value = 0;
        for (; i < cacheControl.size() && std::isdigit(static_cast<unsigned char>(cacheControl[i])); ++i)
            value = std::min(kYear, value * 10 + (cacheControl[i] - '0'));
        return static_cast<int>(value);
    }
    return std::nullopt;
}

}  // namespace server::http
