#include "packages/vehicle/VehicleCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"

namespace vehicle {

void VehicleCamera::ChangeCamera(CameraMode mode) { cameraMode = mode; }

Vehicle* VehicleCamera::target() const {
    if (Vehicle* v = cameraTarget.get()) return v;
    return VehicleManager::activePlayerVehicle();
}

void VehicleCamera::OnEnable() { VehicleManager::RegisterCamera(this); }

void VehicleCamera::LateUpdate() {
    Vehicle* v = target();
    if (!v || cameraMode == CameraMode::FIXED) return;
    engine::Transform* vt = v->transform();
    engine::Transform* t = transform();
    if (cameraMode == CameraMode::FPS) {
        engine::Transform* anchor = fpsAnchor ? fpsAnchor.get() : v->firstPersonAnchor.get();
        if (anchor) {
            t->set_position(anchor->position());
            t->set_rotation(anchor->rotation());
        } else {
            t->set_position(vt->position() + engine::Vector3::up() * (height * 0.5f));
            t->set_rotation(vt->rotation());
        }
        return;
    }
    // Behind and above, looking the way the vehicle faces, only its yaw followed so the view
    // does not rock with the suspension.
    float yaw = vt->rotation().eulerAngles().y;
    engine::Quaternion heading = engine::Quaternion::Euler(0.f, yaw, 0.f);
    engine::Vector3 back = heading * engine::Vector3{0.f, 0.f, -distance};
    t->set_position(vt->position() + back + engine::Vector3::up() * height);
    t->set_rotation(engine::Quaternion::Euler(10.f, yaw, 0.f));
}

}  // namespace vehicle
