#pragma once
// What the driver asks of a vehicle in one physics step. The mobile controls and the autopilot
// write it; the active player vehicle reads it while it may be controlled.
namespace vehicle {

struct VehicleInputs {
    float throttle = 0.f;   // 0..1
    float brake = 0.f;      // 0..1; held at a standstill it drives backwards
    float steer = 0.f;      // -1 full left .. 1 full right
    float handbrake = 0.f;  // 0..1
    bool operator==(const VehicleInputs&) const = default;
};

}  // namespace vehicle
