#pragma once
// An on/off switch, optionally one of a group of which at most one is on.
#include "engine/core/Object.h"
#include "engine/ui/IEventSystemHandler.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    UIEvent<bool> onValueChanged;  // only when isOn actually changes

    bool isOn() const { return isOn_; }
    void set_isOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }

    ToggleGroup* group() const { return group_.get(); }
    // Joining while on turns the group's other toggles off.
    void set_group(ToggleGroup* g);

    // The player taps the toggle: it flips when it can be used. True if it did.
    bool Click();
    void OnPointerClick(PointerEventData& eventData) override;

private:
    friend class ToggleGroup;
    void Set(bool value, bool notify);

    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

}  // namespace engine
