/*
 * Turns a form-encoded body into a map of decoded names and values. ParseForm cuts the body at
 * each '&' and each piece at its first '=', and only then has FormDecode undo '+' and %XX. In that
 * order an encoded "%26" or "%3D" stays part of its value instead of splitting it.
 */
#pragma once
// application/x-www-form-urlencoded bodies (the secure-token refresh, the provider sign-in's postBody).
#include <map>
#include <string>

namespace cloud {

inline std::string FormDecode(const std::string& text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The first value of each name wins.
inline std::map<std::string, std::string> ParseForm(const std::string& body) {
    std::map<std::string, std::string> fields;
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        if (!pair.empty()) {
            const size_t eq = pair.find('=');
            const std::string name = FormDecode(pair.substr(0, eq));
            const std::string value = eq == std::string::npos ? std::string() : FormDecode(pair.substr(eq + 1));
            // emplace leaves an existing name alone, so "a=1&a=2" yields "1".
            fields.emplace(name, value);
        }
        start = end + 1;
    }
    return fields;
}

}  // namespace cloud
