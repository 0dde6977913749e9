#include "packages/vehicle/VehicleManager.h"

#include "engine/core/MainLoop.h"

#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleCamera.h"

namespace vehicle {

namespace {
engine::Ref<Vehicle> g_vehicle;
engine::Ref<VehicleCamera> g_camera;
}  // namespace

Vehicle* VehicleManager::activePlayerVehicle() { return g_vehicle.get(); }
VehicleCamera* VehicleManager::activePlayerCamera() { return g_camera.get(); }

void VehicleManager::Hook() {
    static const bool hooked = [] {
        engine::MainLoop::AddResetHook("vehicles", &VehicleManager::Reset);
        return true;
    }();
    (void)hooked;
}

void VehicleManager::RegisterPlayerVehicle(Vehicle* v) {
    Hook();
    g_vehicle = v;
}

void VehicleManager::RegisterPlayerVehicle(Vehicle* v, bool canControl) {
    Hook();
    g_vehicle = v;
    if (!v) return;
    v->canControl = canControl;
    if (VehicleCamera* cam = g_camera.get()) cam->cameraTarget = v;
}

void VehicleManager::DeRegisterPlayerVehicle() { g_vehicle = nullptr; }

void VehicleManager::RegisterCamera(VehicleCamera* camera) {
    Hook();
    g_camera = camera;
}

void VehicleManager::SetMobileController(int mode) {
    Hook();
    if (mode < 0 || mode > 2) mode = 0;  // an unknown stored value falls back to the buttons
    mobileController = static_cast<MobileController>(mode);
}

void VehicleManager::Reset() {
    g_vehicle = nullptr;
    g_camera = nullptr;
    mobileController = MobileController::TouchScreen;
    UIButtonSensitivity = 3.f;
    gyroSensitivity = 2.f;
}

}  // namespace vehicle
