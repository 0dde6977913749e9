#pragma once
// The user-name rules of the licence card and the username change. Names are compared and
// stored in Unicode NFC, so two spellings of one name (a precomposed letter or a letter with
// a combining mark) cannot both be held.
#include <optional>
#include <string>

namespace game {

class NameRules {
public:
    // The NFC form; none for text that is not UTF-8.
    static std::optional<std::string> Normalize(const std::string& name);
    // Every character a letter or a digit, of any script (combining marks of a letter count
    // with it). The empty name has none to refuse.
    static bool OnlyLettersAndDigits(const std::string& name);
    // The name in NFC when it may be claimed: not empty, letters and digits only, and a key the
    // game database accepts; none otherwise.
    static std::optional<std::string> Claimable(const std::string& name);
};

}  // namespace game
