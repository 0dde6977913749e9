#pragma once
// The scene-wide view of the vehicle package: the active player vehicle and camera, and the
// mobile control settings. Handles read as none once their object is gone, so the next scene's
// bus takes over by registering.
#include "engine/core/Object.h"

namespace vehicle {

class Vehicle;
class VehicleCamera;

// The numbers are those stored by the game's control preference.
enum class MobileController { TouchScreen = 0, Gyro = 1, SteeringWheel = 2 };

class VehicleManager {
public:
    static Vehicle* activePlayerVehicle();
    static VehicleCamera* activePlayerCamera();

    // Makes `v` the player's vehicle: the mobile controls drive it and the camera follows it.
    static void RegisterPlayerVehicle(Vehicle* v);
    // The networked form: also sets its control and points the camera at it.
    static void RegisterPlayerVehicle(Vehicle* v, bool canControl);
    static void DeRegisterPlayerVehicle();
    static void RegisterCamera(VehicleCamera* camera);

    // Mobile control settings (kept for the run, like the package's project settings).
    static inline MobileController mobileController = MobileController::TouchScreen;
    static inline float UIButtonSensitivity = 3.f;  // steer input per second while a button is held
    static inline float gyroSensitivity = 2.f;      // steer input per unit of tilt

    static void SetMobileController(MobileController mode) { SetMobileController(static_cast<int>(mode)); }
    static void SetMobileController(int mode);

    // Back to the start of a run (no vehicle, default settings); the engine's reset runs it.
    static void Reset();
    // Plugs Reset into the engine's reset, once; the package's classes call it when first used.
    static void Hook();
};

}  // namespace vehicle
