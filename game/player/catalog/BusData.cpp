#include "game/player/catalog/BusData.h"

namespace game {

bool ShowsInGarage(const std::string& busID) {
    return busID.empty() || (busID.back() != 'x' && busID.back() != 'X');
}

}  // namespace game
