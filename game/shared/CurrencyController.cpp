/*
 * Turns coin amounts into short text. CacualateToShort picks the unit and scales the amount; the
 * two public number forms do the rounding through RoundDecimal, which works on decimal digits
 * instead of floating-point arithmetic.
 */
#include "game/shared/CurrencyController.h"

#include <charconv>
#include <cmath>
#include <string>

namespace game {

namespace {

// The float's exact decimal expansion rounded half away from zero to `decimals` places, so the
// result depends on neither the locale nor the C library's tie rule.
std::string RoundDecimal(float value, int decimals) {
    double v = static_cast<double>(value);
    bool negative = std::signbit(v) && v != 0.0;
    char buf[512];
    // A float has at most 149 decimal places, so 160 hold its value exactly and the digit tested
    // below has not been rounded already.
    auto res = std::to_chars(buf, buf + sizeof(buf), std::fabs(v), std::chars_format::fixed, 160);
    std::string digits(buf, res.ptr);
    auto dot = digits.find('.');
    std::string intPart = digits.substr(0, dot);
    std::string frac = dot == std::string::npos ? std::string() : digits.substr(dot + 1);
    // Keeps one digit more than is wanted, and that digit decides the rounding. For 0.125 at 2
    // places frac is 125, the last 5 rounds up, and kept goes from 012 to 013, which gives 0.13.
    frac.resize(static_cast<size_t>(decimals) + 1, '0');
    bool roundUp = frac[static_cast<size_t>(decimals)] >= '5';
    std::string kept = intPart + frac.substr(0, static_cast<size_t>(decimals));
    if (roundUp) {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0) {
            if (kept[static_cast<size_t>(i)] == '9') {
                kept[static_cast<size_t>(i)] = '0';
                --i;
            } else {
                kept[static_cast<size_t>(i)]++;
                break;
            }
        }
        // The carry ran past the first digit: 99.5 at 0 places turns 99 into 00 and then into 100.
        if (i < 0) kept.insert(kept.begin(), '1');
    }
    std::string whole = kept.substr(0, kept.size() - static_cast<size_t>(decimals));
    std::string out = whole.empty() ? "0" : whole;
    if (decimals > 0) out += "." + kept.substr(kept.size() - static_cast<size_t>(decimals));
    // A negative value that rounds to zero loses its sign, so -0.4 at 0 places gives 0.
    bool allZero = out.find_first_not_of("0.") == std::string::npos;
    return negative && !allZero ? "-" + out : out;
}

}  // namespace

std::string CurrencyController::FormatTwoDigits(float value) {
    std::string s = RoundDecimal(value, 0);
    bool negative = !s.empty() && s[0] == '-';
    std::string digits = negative ? s.substr(1) : s;
    // Pads the digits without the sign, so 5 gives 05 and -5 gives -05.
    if (digits.size() < 2) digits.insert(digits.begin(), 2 - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

std::string CurrencyController::FormatFixed2(float value) { return RoundDecimal(value, 2); }

std::string CurrencyController::CacualateToShort(float amount) {
    float v;
    const char* suffix;
    // Tested from the largest unit down. Thousands must reach 10, so 9999 is written in full while
    // 12500 becomes 12.50K. Negative amounts meet none of the tests and are also written in full.
    if (amount / 1000000000.f >= 1.f) {
        v = amount / 1000000000.f;
        suffix = "B";
    } else if (amount / 1000000.f >= 1.f) {
        v = amount / 1000000.f;
        suffix = "M";
    } else if (amount / 1000.f >= 10.f) {
        v = amount / 1000.f;
        suffix = "K";
    } else {
        return FormatTwoDigits(amount);
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof(buf), v);  // the shortest form that reads back as v
    std::string plain(buf, res.ptr);
    // Only a scaled value with a fraction gets two decimals: 2000000 gives 2M, 1500000 gives
    // 1.50M.
    if (plain.find('.') != std::string::npos) plain = FormatFixed2(v);
    return plain + suffix;
}

void CurrencyController::CreditCoins(int, const std::function<void()>&) {}
void CurrencyController::DebitCoins(int, const std::function<void()>&) {}

}  // namespace game
