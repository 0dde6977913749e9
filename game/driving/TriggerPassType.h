#pragma once
// The kinds of road zone a TriggerPass can be; only the toll plaza, the fuel pump and the ferry
// landing act.
#include <cstdint>

namespace game {

enum class TriggerPassType : std::int32_t { BusCounter = 0, BusTerminal = 1, TollPlaza = 2, FuelPump = 3, FerryGhat = 4 };

}  // namespace game
