#pragma once
// The user-name rule of the licence card and the username change. Names are compared and
// stored in Unicode NFC, so two spellings of one name (a precomposed letter, or a letter and a
// combining mark) cannot both be held.
#include <optional>
#include <string>

namespace game {

class NameRules {
public:
    // The name in NFC when it may be claimed: not empty, letters and digits of any script only,
    // and a key the game database accepts; none otherwise.
    static std::optional<std::string> Claimable(const std::string& name);
};

}  // namespace game
