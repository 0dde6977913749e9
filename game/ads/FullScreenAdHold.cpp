#include "game/ads/FullScreenAdHold.h"

#include "engine/core/Time.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"

namespace game {

void FullScreenAdHold::Hold() {
    if (holds_++ > 0) return;
    savedTimeScale_ = engine::Time::timeScale;
    engine::Time::timeScale = 0.f;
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
    if (engine::Time::timeScale == 0.f) engine::Time::timeScale = savedTimeScale_;
    if (heldBus_ && !heldBus_->canControl) heldBus_->canControl = savedCanControl_;
    heldBus_ = nullptr;
    changed.Invoke(false);
}

void FullScreenAdHold::Reset() {
    holds_ = 0;
    savedTimeScale_ = 1.f;
    heldBus_ = nullptr;
    savedCanControl_ = true;
}

}  // namespace game
