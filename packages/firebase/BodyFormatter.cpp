#include "packages/firebase/BodyFormatter.h"

namespace firebase {

std::string BodyFormatter::FormatText(std::string_view text) {
    if ((!text.empty() && text.front() == '{') || (!text.empty() && text.back() == '}')) return std::string(text);
    return FormatJson(engine::Json(std::string(text)));
}

std::string BodyFormatter::FormatJson(const engine::Json& json) {
    if (json.is_array()) throw std::invalid_argument("arrays and dictionaries cannot be written as a node value");
    try {
        return json.dump();
    } catch (const nlohmann::json::type_error& e) {
        // Text that is not UTF-8 has no JSON form.
        throw std::invalid_argument(std::string("a node value must be UTF-8 text: ") + e.what());
    }
}

}  // namespace firebase
