#include "server/cloud/rtdb/TreeCodec.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "server/cloud/rtdb/DbPath.h"
#include "server/cloud/rtdb/RtdbError.h"

namespace cloud {
namespace {

using nlohmann::json;

// Bodies nested this deep can never be written; refusing them while parsing keeps every later
// recursive walk shallow.
constexpr int kParseDepthLimit = static_cast<int>(DbPath::kMaxDepth) + 2;

void CheckKeys(const json& value, const std::string& body) {
    if (!value.is_object() && !value.is_array()) return;
    if (value.is_array()) {
        for (const auto& item : value) CheckKeys(item, body);
        return;
    }
    for (const auto& [key, child] : value.items()) {
        if (!DbPath::IsValidKey(key)) throw RtdbError(400, TreeCodec::KeyErrorText(body, key));
        CheckKeys(child, body);
    }
}

std::optional<std::uint64_t> ArrayIndex(const std::string& key) {
    if (key.empty() || key.size() > 18) return std::nullopt;
    if (key.size() > 1 && key[0] == '0') return std::nullopt;
    std::uint64_t n = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n;
}

}  // namespace

json TreeCodec::ParseBody(const std::string& body, bool allowPathKeys, std::size_t maxValues) {
    std::size_t values = 0;
    json::parser_callback_t limitDepth = [&values, maxValues](int depth, json::parse_event_t event, json&) {
        if (depth > kParseDepthLimit) throw RtdbError(400, RtdbError::kTooDeep);
        if (event == json::parse_event_t::value && ++values > maxValues)
            throw RtdbError(400, "Invalid data; data to write exceeds the maximum number of values (" +
                                     std::to_string(maxValues) + ") that can be modified with a single request.");
        return true;
    };
    json value;
    try {
        value = json::parse(body, limitDepth);
    } catch (const json::exception&) {
        throw RtdbError(400, RtdbError::kUnparsable);
    }
    if (allowPathKeys && value.is_object()) {
        for (const auto& [key, child] : value.items()) CheckKeys(child, body);
    } else {
        CheckKeys(value, body);
    }
    return value;
}

std::size_t TreeCodec::Depth(const json& value) {
    std::size_t deepest = 0;
    if (value.is_object() || value.is_array()) {
        for (const auto& child : value) deepest = std::max(deepest, 1 + Depth(child));
    }
    return deepest;
}

json TreeCodec::Canonical(const json& value) {
    if (value.is_object()) {
        json out = json::object();
        for (const auto& [key, child] : value.items()) {
            json c = Canonical(child);
            if (!c.is_null()) out[key] = std::move(c);
        }
        return out.empty() ? json() : out;
    }
    if (value.is_array()) {
        json out = json::object();
        for (std::size_t i = 0; i < value.size(); ++i) {
            json c = Canonical(value[i]);
            if (!c.is_null()) out[std::to_string(i)] = std::move(c);
        }
        return out.empty() ? json() : out;
    }
    if (value.is_discarded() || value.is_binary()) return json();
    return value;
}

json TreeCodec::ToClient(const json& stored) {
    if (!stored.is_object()) return stored;
    json converted = json::object();
    bool allIndexes = true;
    std::uint64_t maxIndex = 0;
    for (const auto& [key, child] : stored.items()) {
        converted[key] = ToClient(child);
        auto index = ArrayIndex(key);
        if (!index) {
            allIndexes = false;
        } else {
            maxIndex = std::max(maxIndex, *index);
        }
    }
    const std::uint64_t count = converted.size();
    if (!allIndexes || count == 0 || 2 * count <= maxIndex + 1) return converted;
    json array = json::array();
    for (std::uint64_t i = 0; i <= maxIndex; ++i) {
        auto it = converted.find(std::to_string(i));
        array.push_back(it == converted.end() ? json() : std::move(*it));
    }
    return array;
}

std::string TreeCodec::KeyErrorText(const std::string& body, const std::string& key) {
    int line = 1;
    int column = 1;
    const std::string quoted = json(key).dump(-1, ' ', false, json::error_handler_t::replace);
    // The key's text, not a string value that happens to be spelled the same.
    std::size_t at = body.find(quoted);
    while (at != std::string::npos) {
        std::size_t next = body.find_first_not_of(" \t\r\n", at + quoted.size());
        if (next != std::string::npos && body[next] == ':') break;
        at = body.find(quoted, at + 1);
    }
    if (at != std::string::npos) {
        for (std::size_t i = 0; i < at; ++i) {
            if (body[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
    }
    return "Invalid data; couldn't parse key beginning at " + std::to_string(line) + ":" + std::to_string(column) +
           ". Key value can't be empty or contain $ # [ ] / or .";
}

}  // namespace cloud
