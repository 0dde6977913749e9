#pragma once
// What a pointer event tells its handlers.
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

enum class InputButton { Left, Right, Middle };

class GameObject;

struct PointerEventData {
    Vector2 position;        // screen pixels
    Vector2 delta;           // movement since the last event of this pointer
    InputButton button = InputButton::Left;
    Vector2 pressPosition;   // where the pointer went down
    Ref<GameObject> pointerPress;  // the object that received the pointer down
    bool dragging = false;
};

}  // namespace engine
