#pragma once
// The menu's traffic-density buttons.
#include "engine/Engine.h"

namespace game {

class TrafficOption : public engine::MonoBehaviour {
public:
    void Btn_Traffic(int frequency);
};

}  // namespace game
