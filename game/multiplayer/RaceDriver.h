#pragma once
// The input script's driver of a race: presses the start button as a finger would once the
// room's buses are all present, then the autopilot drives the own bus to the destination.
#include <string>

#include "engine/Engine.h"
#include "packages/vehicle/Autopilot.h"

namespace game {

class RaceDriver : public engine::MonoBehaviour {
public:
    static RaceDriver* Attach();
    engine::Ref<vehicle::Autopilot> autopilot;
    bool driving() const { return driving_; }

    void Update() override;

    // "Race finished: place N" once the place shows, else none.
    static std::string Result();

private:
    void Begin();
    bool driving_ = false;
};

void RegisterRaceScriptCommands();

}  // namespace game
