#include "game/driving/HiddenScene.h"

#include "engine/physics/Collider.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"

namespace game {

using namespace engine;

void HiddenScene::PutBus(const Transform* at) {
    auto* v = vehicle::VehicleManager::activePlayerVehicle();
    if (!v || !at) return;
    v->transform()->set_position(at->localPosition());
}

void HiddenScene::OnEnable() {
    if (status == WorkStatus::In) PutBus(busIn.get());
}

void HiddenScene::OnTriggerEnter(Collider* other) {
    if (status != WorkStatus::Out || other->gameObject()->tag != compareTag) return;
    PutBus(busOut.get());
    if (!sceneName.empty()) SceneManager::UnloadSceneAsync(sceneName);
}

}  // namespace game
