#pragma once
// The root of a UI tree. Every canvas is a screen overlay: no camera is involved in placing it.
#include "engine/core/Component.h"

namespace engine {

class Canvas : public Behaviour {
public:
    int sortingOrder = 0;  // higher draws above and takes the pointer first
    // Canvas units per screen pixel are 1 / scaleFactor; a CanvasScaler keeps it for the screen.
    float scaleFactor = 1.f;

    Canvas();

    bool isRootCanvas() const;
    Canvas* rootCanvas();
};

}  // namespace engine
