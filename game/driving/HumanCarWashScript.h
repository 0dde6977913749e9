#pragma once
// The car-wash station's attendant figure: it stands there and does nothing.
#include "engine/Engine.h"

namespace game {

class HumanCarWashScript : public engine::MonoBehaviour {};

}  // namespace game
