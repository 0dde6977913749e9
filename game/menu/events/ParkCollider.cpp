#include "game/menu/events/ParkCollider.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/menu/events/ParkingCupManager.h"

namespace game {

using namespace engine;

namespace {

Transform* BodyOf(Collider* c) {
    if (Rigidbody* rb = c->attachedRigidbody()) return rb->transform();
    return c->transform();
}

}  // namespace

void ParkCollider::OnTriggerStay(Collider* other) {
    if (!other || other->gameObject()->layer != 8) return;
    Transform* body = BodyOf(other);
    busController = body;
    auto* cup = ParkingCupManager::Instance.get();
    if (!cup || !center) return;
    cup->distance = Vector3::Distance(center->position(), body->position());
    float a = Quaternion::Angle(transform()->rotation(), body->rotation());
    cup->angle = a < 1e-3f ? 0.f : a;
}

void ParkCollider::OnTriggerExit(Collider* other) {
    if (!other || other->gameObject()->layer != 8) return;
    if (auto* cup = ParkingCupManager::Instance.get()) cup->distance = 0.f;
}

}  // namespace game
