#include "game/menu/Tier.h"

#include "game/player/Global.h"

namespace game {

std::string Tier::SecondWord(const std::string& message) {
    size_t first = message.find(' ');
    if (first == std::string::npos) return {};
    size_t second = message.find(' ', first + 1);
    return message.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

std::string Tier::Uid() { return Global::zarvoUser ? Global::zarvoUser->UID : std::string(); }

}  // namespace game
