#pragma once
// The vehicle package's scene-wide manager object: what the game's screens hold to reach the
// active player vehicle and camera of the scene. One per scene, made on the first ask.
#include "engine/core/Component.h"

namespace vehicle {

class Vehicle;
class VehicleCamera;

class VehicleSceneManager : public engine::MonoBehaviour {
public:
    // The scene's manager; a new object carries one when the scene has none yet.
    static VehicleSceneManager* Instance();

    Vehicle* activePlayerVehicle() const;
    VehicleCamera* activePlayerCamera() const;
};

}  // namespace vehicle
