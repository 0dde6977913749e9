#pragma once
// One traffic car: the vehicle package's car body on raycast wheels, with a driver that keeps to
// its lane, holds its distance to what is ahead (another car, the bus, anything on the obstacle
// layers), stops before a closed stretch and drives on when it opens. The scene manager steps
// the drivers; the car itself only keeps its lights.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

namespace vehicle {
class Vehicle;
}

namespace traffic {

class LaneGraph;

class TrafficCar : public engine::MonoBehaviour {
public:
    // Lights on at night: the car's "NightLights" child is shown while it is set.
    bool nightLight = false;

    float length = 4.4f;             // bumper to bumper, metres
    float standingGap = 4.f;         // metres left to what is ahead when standing
    float timeGap = 1.2f;            // seconds kept to the car ahead while moving
    float comfortDeceleration = 3.f; // m/s² planned for stopping
    float cruiseShare = 0.9f;        // of the lane's limit; drawn per car when it is placed
    float lookRange = 45.f;          // metres ahead the driver looks for obstacles
    int obstacleLayers = (1 << 8) | (1 << 9);
    // Which of several lanes on the car takes at a lane's end; drawn when it is placed.
    int turnChoice = 0;

    int lane() const { return lane_; }
    float meters() const { return meters_; }    // along the lane, of the car's middle
    bool driving() const { return driving_; }
    // Seconds in a row with no wheel on the ground: a car that fell where no road is, or is
    // wedged in something, can never drive on.
    float airborneSeconds() const { return airborne_; }
    bool lightsShown() const;
    vehicle::Vehicle* vehicle() const;

    // The driver's step: `aheadGap` is the bumper gap to the next car on the lane (a large number
    // when none) and `aheadSpeed` its speed in m/s. Returns false when the lane has ended and the
    // car has nowhere to go.
    bool Drive(const LaneGraph& graph, float aheadGap, float aheadSpeed);
    // Puts the car on a lane at a distance along it, standing, facing along the lane.
    void Place(const LaneGraph& graph, int laneIndex, float meters);
    void SetDriving(bool on);

    // The gap the driver would stop at in front of the nearest obstacle it can see, metres.
    float ObstacleGap() const;

    void Awake() override;
    void Update() override;

private:
    void Pedals(float throttle, float brake, float handbrake);

    engine::Ref<engine::GameObject> lights_;
    int lane_ = -1;
    float meters_ = 0.f;
    bool driving_ = false;
    float airborne_ = 0.f;
};

}  // namespace traffic
