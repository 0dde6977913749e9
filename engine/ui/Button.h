#pragma once
// A push button.
#include "engine/ui/IEventSystemHandler.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    UIEvent<> onClick;

    // The player taps the button: onClick runs only when the button can be used. True if it ran.
    bool Click();
    void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace engine
