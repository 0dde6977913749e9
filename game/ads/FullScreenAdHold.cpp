#include "game/ads/FullScreenAdHold.h"

#include "engine/core/MainLoop.h"

#include "game/driving/TimeScaleOwner.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"

namespace game {

void FullScreenAdHold::Hold() {
    // A fresh run starts with no ad up: a hold left by an ad that never closed goes with the run.
    static const bool hooked = [] {
        engine::MainLoop::AddResetHook("full-screen ad hold", &FullScreenAdHold::Reset);
        return true;
    }();
    (void)hooked;
    if (holds_++ > 0) return;
    TimeScaleOwner::Hold(kTimeScaleReason);
    heldBus_ = vehicle::VehicleManager::activePlayerVehicle();
    if (heldBus_) {
        savedCanControl_ = heldBus_->canControl;
        heldBus_->canControl = false;
    }
    changed.Invoke(true);
}

void FullScreenAdHold::Release() {
    if (holds_ == 0) return;
    if (--holds_ > 0) return;
    TimeScaleOwner::Release(kTimeScaleReason);
    if (heldBus_ && !heldBus_->canControl) heldBus_->canControl = savedCanControl_;
    heldBus_ = nullptr;
    changed.Invoke(false);
}

void FullScreenAdHold::Reset() {
    if (holds_ > 0) TimeScaleOwner::Release(kTimeScaleReason);
    holds_ = 0;
    heldBus_ = nullptr;
    savedCanControl_ = true;
}

}  // namespace game
