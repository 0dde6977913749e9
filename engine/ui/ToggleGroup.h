#pragma once
// Keeps at most one of its active toggles on; without allowSwitchOff the one that is on cannot
// be switched off except by turning another on.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Toggle;

class ToggleGroup : public Behaviour {
public:
    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;  // the members that are on
    void SetAllTogglesOff(bool sendCallback = true);

private:
    friend class Toggle;
    std::vector<Toggle*> Members() const;  // live, active and enabled members
    void Register(Toggle* t);
    void Unregister(Toggle* t);
    void NotifyToggleOn(Toggle* on, bool sendCallback);

    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
