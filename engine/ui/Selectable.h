#pragma once
// Base of the widgets a player operates. A widget reacts to the player only while it is active,
// enabled and interactable, and no canvas group above it says otherwise.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// The tints a widget's own graphic takes in each state (the window draws them).
struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1.f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Behaviour {
public:
    bool interactable = true;
    ColorBlock colors;

    // The own flag and every enabled canvas group from this object up.
    bool IsInteractable() const;
    // Active in the hierarchy and enabled.
    bool IsActive() const { return isActiveAndEnabled(); }
    // What the drivers and pointer events require.
    bool CanBeUsed() const { return IsActive() && IsInteractable(); }
};

}  // namespace engine
