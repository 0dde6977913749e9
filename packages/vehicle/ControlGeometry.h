#pragma once
// Where a pointer is relative to an on-screen control's centre, in the control's own units.
#include "engine/core/Math.h"

namespace engine {
class Component;
}

namespace vehicle {

// Without a rectangle on the control, the offset is from `fallbackCentre` in screen pixels.
engine::Vector2 OffsetFromCentre(const engine::Component* control, engine::Vector2 screenPoint,
                                 engine::Vector2 fallbackCentre);

}  // namespace vehicle
