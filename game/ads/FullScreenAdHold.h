#pragma once
// While a full-screen ad covers the game, game time stands still and the player's bus takes no
// input. Each overlay holds while it is up; the last release lets go of the ad's hold on the
// time scale (a pause or a stream that holds it too keeps the game frozen) and gives the bus its
// control back unless someone else changed it meanwhile.
#include <string>

#include "engine/core/Object.h"
#include "engine/media/Delegate.h"

namespace vehicle {
class Vehicle;
}

namespace game {

class FullScreenAdHold {
public:
    FullScreenAdHold() = delete;

    static void Hold();
    static void Release();
    static bool IsHeld() { return holds_ > 0; }
    static inline const std::string kTimeScaleReason = "full-screen ad";

    // Back to no holds (a fresh run).
    static void Reset();

    // Raised with true when the first hold starts and with false when the last one ends.
    static inline engine::Delegate<bool> changed;

private:
    static inline int holds_ = 0;
    static inline engine::Ref<vehicle::Vehicle> heldBus_;
    static inline bool savedCanControl_ = true;
};

}  // namespace game
