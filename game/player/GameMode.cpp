#include "game/player/GameMode.h"

namespace game {

std::string ToString(GameMode mode) {
    switch (mode) {
        case GameMode::Career: return "Career";
        case GameMode::FreeRoaming: return "FreeRoaming";
        case GameMode::Multiplayer: return "Multiplayer";
        case GameMode::Mission: return "Mission";
        case GameMode::Other: return "Other";
    }
    return std::to_string(static_cast<int>(mode));
}

std::string ToString(WeatherMode mode) {
    switch (mode) {
        case WeatherMode::Day: return "Day";
        case WeatherMode::Night: return "Night";
        case WeatherMode::Rain: return "Rain";
        case WeatherMode::Automatic: return "Automatic";
    }
    return std::to_string(static_cast<int>(mode));
}

}  // namespace game
