#include "game/driving/DeactivateTraffic.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "packages/traffic/TrafficSpawner.h"

namespace game {

void DeactivateTraffic::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->gameObject()->CompareTag(traffic::TrafficSpawner::VehicleTag)) return;
    // The tagged collider may be a part of the car: the whole car goes, not only that part.
    engine::Rigidbody* body = other->attachedRigidbody();
    engine::GameObject* car = body ? body->gameObject() : other->gameObject();
    car->SetActive(false);
}

}  // namespace game
