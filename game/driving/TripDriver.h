#pragma once
// Drives a career trip without a person: once the bus stands at the spawn it presses the start
// button and hands the bus to the autopilot along the route's outbound lane, which opens the
// door at the stops and waits for the passengers; at the end it presses the popup's menu button.
// Its presses of the start, door and menu buttons are a finger's taps (engine::Finger): while
// something covers a button, the driver waits.
// The headless input script's `drive`, the trip tests and the trip benchmark use it.
#include <string>

#include "engine/Engine.h"

namespace vehicle {
class Autopilot;
}

namespace game {

class TripDriver : public engine::MonoBehaviour {
public:
    enum class Stage { WaitingForBus, Driving, AtPopup, LeavingForMenu, Aborted };

    // Puts a driver into the running route scene; none when no route scene is loaded.
    static TripDriver* Attach();

    bool pressMenuAtEnd = true;
    Stage stage() const { return stage_; }
    engine::Ref<vehicle::Autopilot> autopilot;

    void Update() override;

    // What a player sees when the trip has ended: the popup's lines.
    static std::string TripResult();
    // One line on where the trip stands, for a driver that ran out of time.
    static std::string Progress();

private:
    void Begin();
    Stage stage_ = Stage::WaitingForBus;
};

}  // namespace game
