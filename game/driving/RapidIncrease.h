#pragma once
// Marks a place in a route scene; it has no behaviour of its own.
#include "engine/Engine.h"

namespace game {

class RapidIncrease : public engine::MonoBehaviour {};

}  // namespace game
