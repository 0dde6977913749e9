#include "game/ProjectSettings.h"

#include "engine/core/Application.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"

namespace game {

void ApplyProjectSettings() {
    engine::LayerMask::SetProjectLayerName(kPlayerLayer, "Player");
    engine::LayerMask::SetProjectLayerName(kTrafficCarLayer, "TrafficCar");
    engine::LayerMask::SetProjectLayerName(kBusVolumeLayer, "BusVolume");
    engine::LayerMask::SetProjectLayerName(kRemotePlayerLayer, "RemotePlayer");
    engine::Application::identifier = kAppIdentifier;
    ApplyLayerCollisions();
}

void ApplyLayerCollisions() {
    // Only when it changes: a change makes the physics world filter every pair again.
    if (!engine::Physics::GetIgnoreLayerCollision(kTrafficCarLayer, kBusVolumeLayer))
        engine::Physics::IgnoreLayerCollision(kTrafficCarLayer, kBusVolumeLayer);
}

}  // namespace game
