#pragma once
// Screen points to rect-local points. Canvases are screen overlays whose centre is the screen's
// centre at one pixel per unit, so no camera takes part.
#include "engine/core/Math.h"

namespace engine {

class RectTransform;

class RectTransformUtility {
public:
    // The point relative to the rect's pivot, in its local units; false without a rect.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                   Vector2& localPoint);
};

}  // namespace engine
