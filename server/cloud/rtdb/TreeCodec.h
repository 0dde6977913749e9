#pragma once
// Conversions between request bodies, the stored tree and what clients read back.
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace cloud {

class TreeCodec {
public:
    // A request body as JSON. Unparsable text, a bad key or nesting past the depth limit is an
    // RtdbError 400 with Firebase's texts. Top-level keys are checked as keys unless allowPathKeys
    // (a multi-path update's keys are relative paths, checked by the caller).
    // More than maxValues values in the body is refused too, while parsing.
    static nlohmann::json ParseBody(const std::string& body, bool allowPathKeys = false,
                                    std::size_t maxValues = static_cast<std::size_t>(-1));

    // Key depth of the deepest leaf: 0 for a primitive, 1 for {"a":1}.
    static std::size_t Depth(const nlohmann::json& value);

    // The stored form: objects only (array items keyed "0", "1", ...), no nulls, no empty
    // objects; null when nothing is left, which is how null and {} come to mean "delete".
    static nlohmann::json Canonical(const nlohmann::json& value);

    // What a client reads: an object whose keys are all integers and that fills more than half of
    // the slots 0..max reads as an array with null in the missing slots.
    static nlohmann::json ToClient(const nlohmann::json& stored);

    // Firebase's refusal of a bad key, pointing at the key's line and column in the body.
    static std::string KeyErrorText(const std::string& body, const std::string& key);
};

}  // namespace cloud
