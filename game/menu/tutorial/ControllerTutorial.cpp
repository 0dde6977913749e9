#include "game/menu/tutorial/ControllerTutorial.h"

#include "packages/vehicle/Vehicle.h"

namespace game {

void ControllerTutorial::Awake() { self = this; }

void ControllerTutorial::Start() {
    if (vehicle::Vehicle* bus = carBus.get()) {
        bus->KillEngine();
        bus->canControl = false;
    }
}

}  // namespace game
