#pragma once
// Base of the widgets a player operates. A widget reacts to the player only while it is active,
// enabled and interactable, and no canvas group above it says otherwise.
#include "engine/core/Component.h"

namespace engine {

class Selectable : public Behaviour {
public:
    bool interactable = true;

    // The own flag and every enabled canvas group from this object up.
    bool IsInteractable() const;
    // Active in the hierarchy and enabled.
    bool IsActive() const { return isActiveAndEnabled(); }
    // What the drivers and pointer events require.
    bool CanBeUsed() const { return IsActive() && IsInteractable(); }
};

}  // namespace engine
