#pragma once
// The vehicle body: a rigid body on Bullet's raycast vehicle (wheels on suspension rays, engine
// force on the driven wheels, brakes, steering), advanced in the fixed physics step, so two runs
// with the same inputs end the same.
//
// What the game relies on:
// - A vehicle registers itself as the active player vehicle when it is enabled (a bus made
//   from a template is the player's at once), unless `registerAsPlayerVehicle` is false.
// - Engine, `canControl` and fuel are set when the object is made (Awake); Start builds the
//   physics and leaves them alone, so values written between the two stay.
// - Engine off: no drive force and no fuel use. Empty tank: no drive force, the engine keeps its
//   state. `canControl` false: the driver's inputs are ignored and the vehicle brakes gently.
// - Speed is in km/h. The body colliders of a bus are on layer 8 and tagged "BusBody" (the
//   template sets them up; `BodyLayer` and `BodyTag` name them).
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/media/Delegate.h"
#include "packages/vehicle/VehicleInputs.h"

namespace engine {
class Rigidbody;
class Transform;
}

namespace vehicle {

struct WheelSetup {
    engine::Vector3 connection;  // in the body's space, where the suspension is fixed
    float radius = 0.5f;
    float suspensionRestLength = 0.3f;
    bool steer = false;          // turned by the steering
    bool drive = false;          // gets the engine force
    bool handbrake = false;      // held by the handbrake
};

// The wheel as the last physics step left it.
struct WheelState {
    bool grounded = false;
    float steerDegrees = 0.f;
    float spinDegrees = 0.f;  // how far the wheel has rolled about its axle
    float suspensionLength = 0.f;
    engine::Vector3 contactPoint;
};

class Vehicle : public engine::MonoBehaviour {
public:
    static constexpr int BodyLayer = 8;
    static constexpr const char* BodyTag = "BusBody";

    enum class IndicatorsOn { Off, Right, Left, All };

    Vehicle();
    ~Vehicle() override;

    // --- set up on the template
    std::vector<WheelSetup> wheels;
    // Forces in newtons over all wheels together (sized for a bus of about 10 t).
    float maxEngineForce = 20000.f;  // at the driven wheels, full throttle
    float maxBrakeForce = 60000.f;
    float handbrakeForce = 40000.f;
    float rollingResistance = 1500.f;  // slows a coasting vehicle
    float maxSteerAngle = 35.f;      // degrees at full lock
    float maximumSpeed = 100.f;      // km/h; no drive force above it
    float maximumReverseSpeed = 20.f;
    float suspensionStiffness = 30.f;
    float suspensionCompression = 4.4f;
    float suspensionDamping = 4.3f;
    float frictionSlip = 2.5f;
    float rollInfluence = 0.05f;     // below 1 keeps a tall bus from tipping in turns
    float steerSpeed = 2.5f;         // steer input per second the wheels can follow
    bool registerAsPlayerVehicle = true;
    bool runEngineAtAwake = true;
    // Where the player camera sits in first person (the cab); none: above the body's middle.
    engine::Ref<engine::Transform> firstPersonAnchor;

    // --- driver and state
    // The driver's request, written by the mobile controls (or the autopilot through them).
    VehicleInputs inputs;
    bool canControl = true;
    bool engineRunning() const { return engineRunning_; }
    void StartEngine();
    void KillEngine();
    void KillOrStartEngine();

    // Fuel in one unit (litres). Used while the engine runs: `fuelConsumptionRate` per second at
    // full throttle, a tenth of it at idle. The game may set `fuelTank` above the capacity.
    // The rate lets the smallest catalogue tank cover the longest route in traffic with a margin;
    // pumps and the services panel are there for the detours and the waits.
    bool useFuelConsumption = true;
    float fuelTankCapacity = 62.f;
    float fuelTank = -1.f;  // below 0 at creation: a full tank
    float fuelConsumptionRate = 0.03f;

    // km/h, forward or backward alike.
    float speed() const { return speed_; }
    // Positive forward, negative backward, km/h.
    float forwardSpeed() const { return forwardSpeed_; }

    bool lowBeamHeadlightsOn = false;
    bool highBeamHeadlightsOn = false;
    IndicatorsOn indicatorsOn = IndicatorsOn::Off;

    // Raised with true when the vehicle starts moving backwards and false when it stops.
    engine::Delegate<bool> onReversing;
    bool reversing() const { return reversing_; }

    engine::Rigidbody* Rigid() const;

    // Degrees the steered wheels turn at full input at the current speed (less lock when fast).
    float currentMaxSteerAngle() const;
    // Front to rear wheel distance along the body, from the wheel setup.
    float wheelBase() const;

    // The inputs of the last step, after `canControl` and the engine were applied.
    const VehicleInputs& appliedInputs() const { return applied_; }
    const std::vector<WheelState>& wheelStates() const { return wheelStates_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

protected:
    // One physics step with these driver inputs (already masked by control, engine and fuel);
    // the test double replaces it.
    virtual void Simulate(const VehicleInputs& inputs, float dt);
    // Whether Start builds the wheels on Bullet.
    virtual bool UsesWheels() const { return true; }
    void SetSpeeds(float forwardKmh, float speedKmh);
    bool reverseGear() const { return reverseGear_; }

private:
    struct Physics;
    void BuildPhysics();
    void DropPhysics();
    void SetReversing(bool value);

    std::unique_ptr<Physics> physics_;
    bool engineRunning_ = false;
    bool reversing_ = false;
    bool reverseGear_ = false;
    float speed_ = 0.f;
    float forwardSpeed_ = 0.f;
    float steerApplied_ = 0.f;
    VehicleInputs applied_;
    std::vector<WheelState> wheelStates_;
};

}  // namespace vehicle
