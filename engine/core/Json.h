#pragma once
// Field-name JSON: records declare their fields in order with CITYBUS_JSON_FIELDS and are
// written compactly in that order.
#include <charconv>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::ordered_json;

class JsonUtility {
public:
    template <class T>
    static std::string ToJson(const T& value, bool pretty = false) {
        Json j = value;
        return pretty ? j.dump(4) : j.dump();
    }
    // Throws nlohmann::json::exception on text that is not JSON; fields the text lacks keep
    // the record's defaults.
    template <class T>
    static T FromJson(const std::string& text) {
        T value{};
        Json::parse(text).get_to(value);
        return value;
    }
    template <class T>
    static void FromJsonOverwrite(const std::string& text, T& value) {
        Json::parse(text).get_to(value);
    }
};

// A float field is written as the shortest text that reads back as the same float ("0.1"), not
// as the double it widens to (0.10000000149011612).
inline double ShortestJsonNumber(float f) {
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof buf, f).ptr;
    double d = 0;
    std::from_chars(buf, end, d);
    return d;
}
template <class T>
decltype(auto) JsonField(const T& value) {
    if constexpr (std::is_same_v<T, float>) {
        return ShortestJsonNumber(value);
    } else if constexpr (std::is_same_v<T, std::vector<float>>) {
        std::vector<double> out;
        for (float f : value) out.push_back(ShortestJsonNumber(f));
        return out;
    } else {
        return (value);
    }
}

}  // namespace engine

#define CITYBUS_JSON_TO(v1) nlohmann_json_j[#v1] = ::engine::JsonField(nlohmann_json_t.v1);

#define CITYBUS_JSON_FROM_PRESENT(v1)                                                 \
    if (auto it_##v1 = nlohmann_json_j.find(#v1); it_##v1 != nlohmann_json_j.end() && \
                                                   !it_##v1->is_null())             \
        it_##v1->get_to(nlohmann_json_t.v1);

// Writes every listed field in order; reads the ones present (a JSON null counts as absent) and
// leaves the others as they were. Works with both nlohmann::json and the ordered Json.
#define CITYBUS_JSON_FIELDS(Type, ...)                                                                    \
    template <class BasicJsonType,                                                                         \
              nlohmann::detail::enable_if_t<nlohmann::detail::is_basic_json<BasicJsonType>::value, int> = 0> \
    inline void to_json(BasicJsonType& nlohmann_json_j, const Type& nlohmann_json_t) {                     \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(CITYBUS_JSON_TO, __VA_ARGS__))                            \
    }                                                                                                      \
    template <class BasicJsonType,                                                                         \
              nlohmann::detail::enable_if_t<nlohmann::detail::is_basic_json<BasicJsonType>::value, int> = 0> \
    inline void from_json(const BasicJsonType& nlohmann_json_j, Type& nlohmann_json_t) {                   \
        if (!nlohmann_json_j.is_object())                                                                  \
            throw std::invalid_argument(std::string("JSON for " #Type " is not an object"));              \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(CITYBUS_JSON_FROM_PRESENT, __VA_ARGS__))                   \
    }
