#include "game/ProjectSettings.h"

#include "engine/core/Application.h"
#include "engine/physics/LayerMask.h"

namespace game {

void ApplyProjectSettings() {
    engine::LayerMask::SetProjectLayerName(kPlayerLayer, "Player");
    engine::LayerMask::SetProjectLayerName(kTrafficCarLayer, "TrafficCar");
    engine::LayerMask::SetProjectLayerName(kRemotePlayerLayer, "RemotePlayer");
    engine::Application::identifier = kAppIdentifier;
}

}  // namespace game
