#pragma once
#include <string>

namespace game {

enum class GameMode { Career = 0, FreeRoaming = 1, Multiplayer = 2, Mission = 3, Other = 4 };
enum class WeatherMode { Day = 0, Night = 1, Rain = 2, Automatic = 3 };

// The enumerator's own name, as analytics and room properties send it.
std::string ToString(GameMode mode);
std::string ToString(WeatherMode mode);

}  // namespace game
