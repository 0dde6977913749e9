#pragma once
// The service regions offered to the player: the name the browser shows and the service's code.
#include <optional>
#include <string>

namespace game {

enum class Regions {
    Asia = 0,
    Turkey = 1,
    Australia = 2,
    Canada = 3,
    Europe = 4,
    India = 5,
    Japan = 6,
    Russia = 7,
    RussiaEast = 8,
    SouthAfrica = 9,
    SouthAmerica = 10,
    SouthKorea = 11,
    USA = 12,
    USAWest = 13,
};

std::string RegionName(Regions region);
std::string RegionCode(Regions region);
// The value of that exact name (case counts), or none.
std::optional<Regions> RegionFromName(const std::string& name);
// The value of that service code, or none.
std::optional<Regions> RegionFromCode(const std::string& code);

}  // namespace game
