#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/ui/Toggle.h"

namespace engine {

std::vector<Toggle*> ToggleGroup::Members() const {
    std::vector<Toggle*> out;
    for (const auto& r : toggles_)
        if (Toggle* t = r.get(); t && t->IsActive()) out.push_back(t);
    return out;
}

void ToggleGroup::Register(Toggle* t) {
    std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return !r.get() || r.get() == t; });
    toggles_.emplace_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
    std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return !r.get() || r.get() == t; });
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : Members())
        if (t->isOn()) out.push_back(t);
    return out;
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool sendCallback) {
    for (Toggle* t : Members())
        if (t != on && t->isOn()) {
            t->isOn_ = false;
            if (sendCallback) t->onValueChanged.Invoke(false);
        }
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    bool keep = allowSwitchOff;
    allowSwitchOff = true;
    for (Toggle* t : Members()) t->Set(false, sendCallback);
    allowSwitchOff = keep;
}

}  // namespace engine
