/*
 * Runs onClick for direct calls and left-button clicks alike, through one usability check.
 */
#include "engine/ui/Button.h"

namespace engine {

bool Button::Click() {
    if (!CanBeUsed()) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button == InputButton::Left) Click();
}

}  // namespace engine
