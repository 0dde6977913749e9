/*
 * Turns numbers into text by taking their decimal digits and fitting them to a parsed pattern,
 * with rounding to the pattern done on the digit string and not in binary. Reals pass through
 * Parse, ToDecimal, the rounding in FormatReal and then Assemble, while integers go to Assemble
 * with their exact digits. CompositeList walks a text and sends each numeric place to Format, or
 * to the shortest form when it has no pattern. No state is kept between calls.
 */
#include "engine/core/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace engine {

namespace {

// The views point into the caller's pattern text, so a Pattern must not outlive it.
struct Pattern {
    std::string_view prefix, suffix;
    int minWhole = 0;     // '0's before the point
    int minFraction = 0;  // '0's after it
    int maxFraction = 0;  // '0's and '#'s after it
};

// The digit part runs from the first to the last of '0', '#' and '.'. "00.0#%" gives minWhole 2,
// minFraction 1, maxFraction 2 and the suffix "%".
Pattern Parse(std::string_view p) {
    Pattern out;
    size_t first = p.find_first_of("0#.");
    if (first == std::string_view::npos) {
        out.prefix = p;
        return out;
    }
    size_t last = p.find_last_of("0#.");
    out.prefix = p.substr(0, first);
    out.suffix = p.substr(last + 1);
    bool fraction = false;
    for (char c : p.substr(first, last - first + 1)) {
        if (c == '.') {
            fraction = true;
        } else if (!fraction) {
            if (c == '0') ++out.minWhole;
        } else if (c == '0') {
            ++out.maxFraction;
            // A '0' also makes the places before it required, so ".#0" shows two fraction digits
            // at least.
            out.minFraction = out.maxFraction;
        } else if (c == '#') {
            ++out.maxFraction;
        }
    }
    return out;
}

// |value| as decimal digits: value = 0.d1d2d3... x 10^exp.
struct Decimal {
    std::string digits;
    int exp = 0;
};

// The %e form rounds to the significant digits and yields the exponent in one go: 0.45f at 7
// digits prints 4.500000e-01, which becomes digits "45" with exp 0. Zero gives no digits, and the
// caller pads.
Decimal ToDecimal(double magnitude, int significant) {
    Decimal d;
    if (magnitude == 0.0) return d;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", significant - 1, magnitude);
    std::string_view s(buf);
    size_t e = s.find('e');
    // Taking digits only also drops the decimal point, whatever character the locale uses for it.
    for (char c : s.substr(0, e))
        if (c >= '0' && c <= '9') d.digits.push_back(c);
    int e10 = 0;
    // from_chars accepts a leading '-' but not a '+', so the plus is stepped over.
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), e10);
    d.exp = e10 + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

std::string Assemble(const Pattern& p, bool negative, std::string whole, std::string fraction) {
    while (fraction.size() > static_cast<size_t>(p.minFraction) && !fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    // Leading zeros beyond the pattern's go, so "#.0" shows 0.5 as ".5".
    size_t lead = 0;
    while (lead < whole.size() && whole[lead] == '0' && whole.size() - lead > static_cast<size_t>(p.minWhole)) ++lead;
    whole.erase(0, lead);
    if (whole.size() < static_cast<size_t>(p.minWhole)) whole.insert(0, p.minWhole - whole.size(), '0');
    // The sign depends on the digits shown, not on the value: -0.04 with "0.0" reads "0.0", never
    // "-0.0".
    bool zero = whole.find_first_not_of('0') == std::string::npos && fraction.find_first_not_of('0') == std::string::npos;
    std::string out(p.prefix);
    if (negative && !zero) out += '-';
    out += whole;
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    }
    out += p.suffix;
    return out;
}

std::string FormatReal(double value, std::string_view pattern, int significant) {
    // NaN and the infinities have no digits to place, so they return before parsing and show
    // neither prefix nor suffix.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    Pattern p = Parse(pattern);
    bool negative = std::signbit(value);
    Decimal d = ToDecimal(std::fabs(value), significant);
    // Digits kept: the whole part and maxFraction places, then round half away from zero.
    int keep = d.exp + p.maxFraction;
    std::string digits = d.digits;
    int exp = d.exp;
    // Here the value is under a tenth of the last shown place, so it cannot round up: 0.004 with
    // "0.0" has exp -2 and keep -1.
    if (keep < 0) {
        digits.clear();
    } else if (static_cast<int>(digits.size()) > keep) {
        bool up = digits[keep] >= '5';
        digits.resize(keep);
        if (up) {
            // Carry runs leftward through the nines. 9.96 with "0.0" keeps "99", which turns to
            // "00"; i falls below 0, so a '1' goes in front and exp grows to 2, giving "10.0".
            // With keep 0 the same path turns 0.06 into "0.1".
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits[i] == '9') {
                    digits[i] = '0';
                } else {
                    ++digits[i];
                    break;
                }
            }
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++exp;
            }
        }
    }
    std::string whole, fraction;
    for (int i = 0; i < exp; ++i) whole += i < static_cast<int>(digits.size()) ? digits[i] : '0';
    for (int i = 0; i < p.maxFraction; ++i) {
        // A negative index is a zero between the point and the first digit, as in 0.05, where exp
        // is -1.
        int at = exp + i;
        fraction += (at >= 0 && at < static_cast<int>(digits.size())) ? digits[at] : '0';
    }
    return Assemble(p, negative, whole, fraction);
}

}  // namespace

std::string NumberFormat::Format(std::int64_t value, std::string_view pattern) {
    Pattern p = Parse(pattern);
    bool negative = value < 0;
    // Negating as unsigned also handles the lowest int64, whose positive counterpart does not fit
    // in the signed type.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return Assemble(p, negative, std::to_string(magnitude), std::string(p.minFraction, '0'));
}

std::string NumberFormat::Format(float value, std::string_view pattern) { return FormatReal(value, pattern, 7); }
std::string NumberFormat::Format(double value, std::string_view pattern) { return FormatReal(value, pattern, 15); }

std::string NumberFormat::Shortest(float value) {
    char buf[64];
    // to_chars ignores the locale and writes no terminator, so the text ends at r.ptr.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string NumberFormat::Shortest(double value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string NumberFormat::CompositeList(std::string_view text, const std::vector<Arg>& args) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '}') {
            if (i + 1 < text.size() && text[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            throw std::invalid_argument("unmatched '}' in \"" + std::string(text) + "\"");
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        // The first '}' closes the place, so a pattern cannot contain one.
        size_t close = text.find('}', i);
        if (close == std::string_view::npos) throw std::invalid_argument("unclosed '{' in \"" + std::string(text) + "\"");
        std::string_view place = text.substr(i + 1, close - i - 1);
        size_t colon = place.find(':');
        std::string_view index = place.substr(0, colon);
        std::string_view pattern = colon == std::string_view::npos ? std::string_view{} : place.substr(colon + 1);
        size_t n = 0;
        auto [end, ec] = std::from_chars(index.data(), index.data() + index.size(), n);
        // The index must be digits through to its end: "{}", "{-1}" and "{1a}" all throw.
        if (ec != std::errc{} || end != index.data() + index.size() || index.empty())
            throw std::invalid_argument("bad place \"{" + std::string(place) + "}\"");
        if (n >= args.size()) throw std::invalid_argument("no argument for \"{" + std::string(place) + "}\"");
        bool plain = colon == std::string_view::npos;
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    // Text ignores a pattern.
                    out += v;
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    out += plain ? std::to_string(v) : Format(v, pattern);
                } else {
                    out += plain ? Shortest(v) : Format(v, pattern);
                }
            },
            args[n]);
        // Resuming after the place leaves inserted text unscanned, so braces inside an argument
        // stay literal.
        i = close;
    }
    return out;
}

}  // namespace engine
