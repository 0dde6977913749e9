#pragma once
// The mobile crane: set down on the ground beside the bus, its boom swung and its arm moved with
// on-screen joysticks until the hook touches the bus, which it then lifts, turns, straightens
// and puts back on the road under the driver's control.
#include <functional>

#include "engine/Engine.h"
#include "packages/vehicle/Joystick.h"
#include "packages/vehicle/VehicleCamera.h"

namespace vehicle {
class Vehicle;
}

namespace game {

class CraneHead;

class CraneRapairingSystem : public engine::MonoBehaviour {
public:
    engine::Ref<CraneHead> craneHead;
    int layerMask = ~0;  // what counts as ground for the placement probes
    engine::Ref<vehicle::Joystick> rotationInput;
    engine::Ref<vehicle::Joystick> craneScaleInput;
    engine::Ref<vehicle::Joystick> busRotation;
    engine::Ref<engine::Transform> rotator;
    engine::Ref<engine::Transform> craneFrontSide;
    engine::Ref<engine::Transform> Connector;
    float offSetRange = 9.f;
    float handOffSetMaxLimit = 7.f;
    float handOffSetMinLimit = -2.f;
    float rotationSpeed = 1.2f;  // degrees per frame at full stick
    bool busIsUnderCrane = false;
    engine::Vector3 initFrontHandPos;
    bool canControl = false;
    vehicle::VehicleCamera::CameraMode currentCameraMode = vehicle::VehicleCamera::CameraMode::TPS;

    // Where the crane waits while no repair runs.
    static inline const engine::Vector3 kParkedPosition{0.f, 1000.f, 0.f};
    static constexpr float kProbeLength = 5.f;
    static constexpr float kHandOverSeconds = 1.f;

    // Raised once a finished repair has handed the bus back.
    std::function<void()> onRepairFinished;

    void Awake() override;
    void Update() override;

    // Whether the crane could be set down beside the bus.
    bool StartRepairProcess() { return SetCraneToBusPosition(); }
    bool SetCraneToBusPosition();
    void AttachedToCrane();
    void ResetRotation();
    void FinishRepair();

private:
    void HandOver();
    engine::Ref<vehicle::Vehicle> finishing_;
};

}  // namespace game
