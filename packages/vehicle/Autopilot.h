#pragma once
// Drives the player's bus along a DrivePath through the mobile controls, the way a finger would:
// it holds the gas and brake buttons and steers with the control of the chosen mode (left/right
// buttons, tilt or the wheel). It keeps to the lane by aiming at a point ahead on the path,
// keeps under each stretch's limit, brakes to a halt on every stop point, opens the door, waits
// until the passengers are done, closes the door and drives on. No randomness: the same path
// and world drive the same way every time.
//
// It presses controls only; whether the bus moves is up to the bus (engine, `canControl`).
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "packages/vehicle/DrivePath.h"

namespace vehicle {

class MobileControls;
class Vehicle;

class Autopilot : public engine::MonoBehaviour {
public:
    enum class Phase { Idle, Driving, Stopping, DoorOpen, Finished };

    engine::Ref<MobileControls> controls;
    // The bus it drives: the active player vehicle unless one is set.
    engine::Ref<Vehicle> vehicle;

    // Opens (true) or closes (false) the door, as the dashboard's door switch does.
    std::function<void(bool open)> setDoor;
    // Whether the door may be used yet (for example the bus is inside the stop's volume).
    std::function<bool()> doorUsable;
    // Whether the passengers are done boarding or alighting, so the door may close.
    std::function<bool()> passengersDone;
    // Told when the path's end is reached.
    std::function<void()> onFinished;

    float lookAhead = 9.f;          // metres ahead on the path the steering aims at
    float stopTolerance = 1.f;      // metres from the stop point that count as there
    float speedMargin = 0.9f;       // drives at this share of the limit
    float comfortDeceleration = 2.f;  // m/s² planned for braking to a stop or a lower limit
    float doorWait = 0.5f;          // seconds standing before the door opens, and after it closes
    // Traffic ahead in the lane: the bus keeps back so that it can stand `standingGap` metres
    // behind what the ray from its nose (`noseAhead` metres before its position) meets.
    int obstacleLayers = 1 << 9;
    float obstacleRange = 80.f;
    float noseAhead = 6.f;
    float standingGap = 4.f;
    // The ray is cast every this many frames; in between the last gap shrinks by the way driven.
    int lookFrames = 3;

    void Begin(DrivePath path);
    void Halt();  // lets go of everything and stays Idle

    Phase phase() const { return phase_; }
    const DrivePath& path() const { return path_; }
    float progress() const { return progress_; }   // distance along the path reached
    int stopsServed() const { return stopsServed_; }
    std::string PhaseName() const;

    void Update() override;
    void OnDisable() override;

private:
    Vehicle* Target() const;
    void Steer(float desired);
    void Pedals(float throttle, float brake);
    void Park(float kmh);
    void ReleaseAll();
    float ObstacleGap(const Vehicle& v) const;
    // The gap ahead as the bus knows it this frame.
    float KnownGap(const Vehicle& v, float kmh, float dt);
    float obstacle_ = 1e9f;
    int lookIn_ = 0;

    DrivePath path_;
    std::vector<float> stops_;
    Phase phase_ = Phase::Idle;
    float progress_ = 0.f;
    int stopsServed_ = 0;
    float phaseTime_ = 0.f;
    bool doorOpened_ = false;
};

}  // namespace vehicle
