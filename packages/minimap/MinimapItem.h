#pragma once
// Something marked on the minimap (a stop, a fuel pump, the destination): an icon at its
// object's place, drawn larger and in front while highlighted.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace minimap {

class MinimapItem : public engine::MonoBehaviour {
public:
    std::string icon;
    engine::Color color = engine::Color::white();
    float size = 1.f;
};

}  // namespace minimap
