#pragma once
// What a failed identity request means to the player: a code and a short message.
#include <exception>
#include <string>
#include <utility>

namespace game {

class ReqErrorHelper {
public:
    // (0, "Network Error") when no answer came; the listed service messages in the player's
    // words; any other service message as sent, with the body's code.
    static std::pair<int, std::string> GetParsedError(const std::exception& err);
};

}  // namespace game
