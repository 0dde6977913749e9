#include "engine/ui/Toggle.h"

#include "engine/ui/ToggleGroup.h"

namespace engine {

void Toggle::set_group(ToggleGroup* g) {
    if (ToggleGroup* old = group_.get()) old->Unregister(this);
    group_ = g;
    if (!g) return;
    g->Register(this);
    if (isOn_ && IsActive() && g->isActiveAndEnabled()) g->NotifyToggleOn(this, true);
}

void Toggle::Set(bool value, bool notify) {
    if (value == isOn_) return;
    ToggleGroup* g = group_.get();
    bool grouped = g && g->isActiveAndEnabled() && IsActive();
    if (grouped && !value && !g->allowSwitchOff) {
        bool anotherOn = false;
        for (Toggle* t : g->Members()) anotherOn |= (t != this && t->isOn_);
        if (!anotherOn) return;  // the group must keep one on
    }
    isOn_ = value;
    if (grouped && value) g->NotifyToggleOn(this, notify);
    if (notify) onValueChanged.Invoke(isOn_);
}

bool Toggle::Click() {
    if (!CanBeUsed()) return false;
    set_isOn(!isOn_);
    return true;
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button == InputButton::Left) Click();
}

}  // namespace engine
