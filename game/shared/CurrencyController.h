#pragma once
// Coin amounts in their short form: "K" from 10,000, "M" from a million, "B" from a billion.
#include <functional>
#include <string>

namespace game {

class CurrencyController {
public:
    static std::string CacualateToShort(float amount);
    // Kept for the screens that bind them; they do nothing.
    static void CreditCoins(int amount, const std::function<void()>& UIUpdateAction);
    static void DebitCoins(int amount, const std::function<void()>& UIUpdateAction);

    // Locale-free number forms, rounding halves away from zero: "00" (at least two digits) and
    // "F2" (two decimals).
    static std::string FormatTwoDigits(float value);
    static std::string FormatFixed2(float value);
};

}  // namespace game
