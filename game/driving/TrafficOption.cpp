#include "game/driving/TrafficOption.h"

#include "game/player/GlobalData.h"

namespace game {

void TrafficOption::Btn_Traffic(int frequency) { GlobalData::TRAFFIC_FREQUENCY = frequency; }

}  // namespace game
