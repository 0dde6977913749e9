#include <cmath>
#include <sstream>

#include "packages/firebase/DatabaseCallback.h"

namespace firebase {

double ValueToDouble(const Value& value) {
    if (auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&value)) return *d;
    if (auto* s = std::get_if<std::string>(&value)) {
        try {
            size_t used = 0;
            double v = std::stod(*s, &used);
            return used == s->size() && std::isfinite(v) ? v : 0;
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

std::optional<double> ValueAsNumber(const Value& value) {
    if (auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&value)) return std::isfinite(*d) ? std::optional<double>(*d) : std::nullopt;
    if (auto* s = std::get_if<std::string>(&value)) {
        try {
            size_t used = 0;
            double v = std::stod(*s, &used);
            if (used == s->size() && std::isfinite(v)) return v;
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

std::int64_t ValueToWhole(const Value& value) {
    if (auto* i = std::get_if<std::int64_t>(&value)) return *i;
    return static_cast<std::int64_t>(std::trunc(ValueToDouble(value)));
}

std::string ValueToText(const Value& value) {
    if (auto* s = std::get_if<std::string>(&value)) return *s;
    if (auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&value)) {
        std::ostringstream out;
        out << *d;
        return out.str();
    }
    if (auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    return {};
}

}  // namespace firebase
