#pragma once
// While a full-screen ad covers the game, game time stands still and the player's bus takes no
// input. Each overlay holds while it is up; the last release gives the time scale and the bus's
// control back unless someone else changed them meanwhile (a pause menu opened behind the ad
// keeps its own 0).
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
    // Back to no holds without touching the time scale (a fresh run).
    static void Reset();

    // Raised with true when the first hold starts and with false when the last one ends.
    static inline engine::Delegate<bool> changed;

private:
    static inline int holds_ = 0;
    static inline float savedTimeScale_ = 1.f;
    static inline engine::Ref<vehicle::Vehicle> heldBus_;
    static inline bool savedCanControl_ = true;
};

}  // namespace game
