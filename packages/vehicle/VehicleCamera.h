#pragma once
// The player camera: follows the active player vehicle behind and above it (third person), sits
// at the vehicle's cab anchor (first person) or stays where it is (fixed). It moves in
// LateUpdate, after the vehicle moved.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}

namespace vehicle {

class Vehicle;

class VehicleCamera : public engine::MonoBehaviour {
public:
    // The numbers the game stores and compares.
    enum class CameraMode { TPS = 0, FPS = 1, FIXED = 3 };

    CameraMode cameraMode = CameraMode::TPS;
    float distance = 12.f;  // third person: behind the vehicle
    float height = 4.5f;    // and above it
    // First person: the anchor the camera sits at; else the vehicle's own first-person anchor,
    // else the vehicle's transform raised by `height` / 2.
    engine::Ref<engine::Transform> fpsAnchor;

    void ChangeCamera(CameraMode mode);
    // The vehicle it follows: the active player vehicle unless one is set here.
    engine::Ref<Vehicle> cameraTarget;
    Vehicle* target() const;

    void OnEnable() override;
    void LateUpdate() override;
};

}  // namespace vehicle
