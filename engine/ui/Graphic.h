#pragma once
// Anything drawn on a canvas: it has a tint and can be switched off on its own.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class RectTransform;

class Graphic : public Behaviour {
public:
    Color color = Color::white();
    bool raycastTarget = true;  // takes the pointer where it is drawn
    RectTransform* rectTransform() const;
};

}  // namespace engine
