#include "game/driving/TriggerHelper.h"

#include "engine/physics/Collider.h"

namespace game {

void TriggerHelper::OnTriggerEnter(engine::Collider* other) {
    if (other->layer() == detectionLayer) OnEnter.Invoke();
}

void TriggerHelper::OnTriggerExit(engine::Collider* other) {
    if (other->layer() == detectionLayer) OnExit.Invoke();
}

}  // namespace game
