#pragma once
// Numbers as the player reads them, the same on every machine whatever its locale: a '.' for the
// decimal point, no grouping.
//
// Patterns: '0' is a digit that is always shown, '#' one shown only when it is significant, one
// '.' splits whole and fraction digits; text before and after the digits is kept ("00%").
// Whole digits are never cut ("00" shows 9999 whole). The value is rounded to the pattern's last
// fraction digit with halves away from zero, after a float is first taken to 7 significant digits
// and a double to 15, so 0.45f shows "0.5" with "0.0". Where a rule says halves go to the even
// neighbour, round first with Mathf::Round.
//
// Composite texts hold numbered places "{0}" or "{0:pattern}"; "{{" and "}}" are literal braces.
// A place without a pattern shows a whole number as it is and a fraction in its shortest form
// that reads back the same.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class NumberFormat {
public:
    static std::string Format(std::int64_t value, std::string_view pattern);
    static std::string Format(int value, std::string_view pattern) { return Format(std::int64_t{value}, pattern); }
    static std::string Format(float value, std::string_view pattern);
    static std::string Format(double value, std::string_view pattern);

    // Shortest text that reads back as the same value ("0.1", "1e+20").
    static std::string Shortest(float value);
    static std::string Shortest(double value);

    using Arg = std::variant<std::int64_t, float, double, std::string>;
    // Throws std::invalid_argument on a malformed text or a place with no argument.
    static std::string CompositeList(std::string_view text, const std::vector<Arg>& args);
    template <class... A>
    static std::string Composite(std::string_view text, A&&... args) {
        return CompositeList(text, std::vector<Arg>{ToArg(std::forward<A>(args))...});
    }

private:
    static Arg ToArg(int v) { return std::int64_t{v}; }
    static Arg ToArg(long v) { return std::int64_t{v}; }
    static Arg ToArg(long long v) { return std::int64_t{v}; }
    static Arg ToArg(float v) { return v; }
    static Arg ToArg(double v) { return v; }
    static Arg ToArg(std::string v) { return v; }
    static Arg ToArg(std::string_view v) { return std::string(v); }
    static Arg ToArg(const char* v) { return std::string(v); }
};

}  // namespace engine
