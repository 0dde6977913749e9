#pragma once
// One traffic car: the vehicle package's car body on raycast wheels, with a driver that keeps to
// its lane, holds its distance to what is ahead (another car, the bus, anything on the obstacle
// layers), stops before a closed stretch and drives on when it opens. The scene manager steps
// the drivers; the car itself only keeps its lights.
//
// Far from the player a car runs coarse: its body is kinematic and its wheels cast no rays; it is
// carried along its lane at the speed the same driver would choose (the same gaps, the same
// stops), looking ahead for obstacles now and then. Back near the player it is set on the ground
// under it with its wheels again, moving as fast as it went.
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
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
    // Along the lane, m/s: the body's forward speed, or the coarse run's.
    float laneSpeed() const;
    bool coarse() const { return coarse_; }
    // Seconds in a row with no wheel on the ground: a car that fell where no road is, or is
    // wedged in something, can never drive on.
    float airborneSeconds() const { return airborne_; }
    bool lightsShown() const;
    vehicle::Vehicle* vehicle() const;

    // The driver's step: `aheadGap` is the bumper gap to the next car on the lane (a large number
    // when none) and `aheadSpeed` its speed in m/s; `step` counts the spawner's steps. Returns
    // false when the lane has ended and the car has nowhere to go.
    bool Drive(const LaneGraph& graph, float aheadGap, float aheadSpeed, std::uint64_t step);
    // Puts the car on a lane at a distance along it, standing, facing along the lane.
    void Place(const LaneGraph& graph, int laneIndex, float meters);
    void SetDriving(bool on);

    // The gap the driver would stop at in front of the nearest obstacle it can see, metres.
    float ObstacleGap() const;

    // Switches between the full car and the coarse run. Back to full, the car stands on the ground
    // found under it; returns false (and stays coarse) where there is none.
    bool SetCoarse(const LaneGraph& graph, bool on);
    // The coarse driver's step, in two halves so that a step's queries all see one unchanged
    // world: Plan chooses the speed (casting its look-ahead ray every `coarseLookSteps` steps),
    // Move carries the car along its lane. Move returns false when the lane has ended and the car
    // has nowhere to go.
    //
    // The look-ahead falls on the steps whose count the car's period divides, the same steps for
    // every car, so that the world is brought up to date for queries on those steps only; a car
    // just placed or switched looks at once. A multiple of `lookSteps`, so that the coarse cars
    // look on steps the full ones do.
    int coarseLookSteps = 9;
    // A full car looks ahead every this many steps, counting the way it drove in between.
    int lookSteps = 3;
    void PlanCoarse(const LaneGraph& graph, float aheadGap, float aheadSpeed, std::uint64_t step);
    bool MoveCoarse(const LaneGraph& graph, float dt);

    void Awake() override;
    void Update() override;

private:
    void Pedals(float throttle, float brake, float handbrake);
    // The speed the driver aims at, m/s, for what it knows is ahead.
    float TargetSpeed(const LaneGraph& graph, float aheadGap, float aheadSpeed, float obstacleGap) const;
    // The body's height above the road under its wheels when it stands at rest.
    float RestHeight() const;
    void CoarsePose(const LaneGraph& graph);

    engine::Ref<engine::GameObject> lights_;
    mutable engine::Ref<vehicle::Vehicle> vehicle_;
    int lane_ = -1;
    float meters_ = 0.f;
    bool driving_ = false;
    float airborne_ = 0.f;

    bool coarse_ = false;
    float coarseSpeed_ = 0.f;        // m/s along the lane
    float coarseTarget_ = 0.f;
    float coarseRoom_ = 1e9f;        // metres the car may still move before it touches what is ahead
    float obstacle_ = 1e9f;          // the last look-ahead's gap, less the way driven since
    bool lookNow_ = true;            // placed or switched since the last look-ahead
    bool fresh_ = false;             // back on its wheels, not yet stepped by the vehicle
    engine::Vector3 coarseAt_;       // where the coarse run last put the body
};

}  // namespace traffic
