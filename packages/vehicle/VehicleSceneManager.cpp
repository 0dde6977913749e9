#include "packages/vehicle/VehicleSceneManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "packages/vehicle/VehicleManager.h"

namespace vehicle {

VehicleSceneManager* VehicleSceneManager::Instance() {
    if (auto* found = engine::FindObjectOfType<VehicleSceneManager>()) return found;
    return engine::GameObject::Create("VehicleSceneManager")->AddComponent<VehicleSceneManager>();
}

Vehicle* VehicleSceneManager::activePlayerVehicle() const { return VehicleManager::activePlayerVehicle(); }

VehicleCamera* VehicleSceneManager::activePlayerCamera() const { return VehicleManager::activePlayerCamera(); }

}  // namespace vehicle
