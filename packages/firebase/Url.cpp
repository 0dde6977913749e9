#include "packages/firebase/Url.h"

#include <algorithm>
#include <cctype>

namespace firebase {

std::string Url::Encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string Url::EncodePath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (size_t start = 0;;) {
        size_t slash = path.find('/', start);
        out += Encode(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) return out;
        out += '/';
        start = slash + 1;
    }
}

std::string Url::WithQuery(const std::string& base, const QueryParams& params) {
    if (params.empty()) return base;
    size_t q = base.find('?');
    std::string address = base.substr(0, q);
    std::vector<std::string> parts;
    if (q != std::string::npos) {
        std::string query = base.substr(q + 1);
        size_t start = 0;
        while (start <= query.size()) {
            size_t end = query.find('&', start);
            if (end == std::string::npos) end = query.size();
            std::string part = query.substr(start, end - start);
            std::string name = part.substr(0, part.find('='));
            bool replaced = std::any_of(params.begin(), params.end(),
                                        [&](const auto& p) { return Encode(p.first) == name; });
            if (!part.empty() && !replaced) parts.push_back(part);
            start = end + 1;
        }
    }
    for (const auto& [name, value] : params) parts.push_back(Encode(name) + "=" + Encode(value));
    std::string out = address;
    for (size_t i = 0; i < parts.size(); ++i) out += (i == 0 ? "?" : "&") + parts[i];
    return out;
}

}  // namespace firebase
