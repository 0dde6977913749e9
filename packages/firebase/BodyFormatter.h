#pragma once
// The JSON body of a database write, built from the value handed over:
//   text beginning with "{" or ending with "}" -> unchanged (a record already turned into JSON)
//   other text -> a JSON string;  bool -> true/false;  number -> shortest decimal that reads back
//   record (CITYBUS_JSON_FIELDS) or JSON object -> its field-name JSON
//   arrays and dictionaries -> std::invalid_argument, before anything is sent
#include <charconv>
#include <cmath>
#include <ranges>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Json.h"

namespace firebase {

class BodyFormatter {
public:
    template <class V>
    static std::string Format(const V& value) {
        using D = std::remove_cvref_t<V>;
        if constexpr (std::is_same_v<D, bool>) {
            return value ? "true" : "false";
        } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
            return FormatText(std::string_view(value));
        } else if constexpr (std::is_integral_v<D>) {
            return std::to_string(value);
        } else if constexpr (std::is_floating_point_v<D>) {
            return FormatNumber(value);
        } else if constexpr (std::is_same_v<D, engine::Json> || std::is_same_v<D, nlohmann::json>) {
            return FormatJson(engine::Json(value));
        } else if constexpr (std::ranges::range<D>) {
            throw std::invalid_argument("arrays and dictionaries cannot be written as a node value");
        } else {
            return FormatJson(engine::Json(value));
        }
    }

    // {"key": value} with the value formatted as above.
    template <class V>
    static std::string FormatOneKey(const std::string& key, const V& value) {
        return "{" + FormatJson(engine::Json(key)) + ":" + Format(value) + "}";
    }

    static std::string FormatText(std::string_view text);
    static std::string FormatJson(const engine::Json& json);

    template <class F>
    static std::string FormatNumber(F number) {
        if (!std::isfinite(number)) throw std::invalid_argument("a node value must be a finite number");
        char buffer[64];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
        return std::string(buffer, result.ptr);
    }
};

}  // namespace firebase
