#include "game/multiplayer/Regions.h"

#include <array>
#include <utility>

namespace game {

namespace {

struct Entry {
    const char* name;
    const char* code;
};

constexpr std::array<Entry, 14> kRegions = {{{"Asia", "asia"},
                                              {"Turkey", "tr"},
                                              {"Australia", "au"},
                                              {"Canada", "cae"},
                                              {"Europe", "eu"},
                                              {"India", "in"},
                                              {"Japan", "jp"},
                                              {"Russia", "ru"},
                                              {"RussiaEast", "rue"},
                                              {"SouthAfrica", "za"},
                                              {"SouthAmerica", "sa"},
                                              {"SouthKorea", "kr"},
                                              {"USA", "us"},
                                              {"USAWest", "usw"}}};

}  // namespace

std::string RegionName(Regions region) { return kRegions.at(static_cast<size_t>(region)).name; }

std::string RegionCode(Regions region) { return kRegions.at(static_cast<size_t>(region)).code; }

std::optional<Regions> RegionFromName(const std::string& name) {
    for (size_t i = 0; i < kRegions.size(); ++i)
        if (name == kRegions[i].name) return static_cast<Regions>(i);
    return std::nullopt;
}

std::optional<Regions> RegionFromCode(const std::string& code) {
    for (size_t i = 0; i < kRegions.size(); ++i)
        if (code == kRegions[i].code) return static_cast<Regions>(i);
    return std::nullopt;
}

}  // namespace game
