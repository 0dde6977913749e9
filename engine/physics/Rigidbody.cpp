#include "engine/physics/Rigidbody.h"

#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Rigidbody::Rigidbody() { PhysicsWorld::Get().Add(this); }

Rigidbody::~Rigidbody() {
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->Remove(this);
}

Vector3 Rigidbody::Masked(Vector3 v, bool linear) const {
    auto frozen = [&](RigidbodyConstraints pos, RigidbodyConstraints rot) { return HasFlag(constraints, linear ? pos : rot); };
    if (frozen(RigidbodyConstraints::FreezePositionX, RigidbodyConstraints::FreezeRotationX)) v.x = 0;
    if (frozen(RigidbodyConstraints::FreezePositionY, RigidbodyConstraints::FreezeRotationY)) v.y = 0;
    if (frozen(RigidbodyConstraints::FreezePositionZ, RigidbodyConstraints::FreezeRotationZ)) v.z = 0;
    return v;
}

void Rigidbody::set_velocity(Vector3 v) {
    velocity_ = Masked(v, true);
    velocityDirty_ = true;
    if (velocity_.sqrMagnitude() > 0.f && !isKinematic) sleeping_ = false;
}

void Rigidbody::set_angularVelocity(Vector3 w) {
    angularVelocity_ = Masked(w, false);
    velocityDirty_ = true;
    if (angularVelocity_.sqrMagnitude() > 0.f && !isKinematic) sleeping_ = false;
}

Vector3 Rigidbody::position() const { return transform()->position(); }
Quaternion Rigidbody::rotation() const { return transform()->rotation(); }

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (isKinematic) return;
    float m = mass > 0.f ? mass : 1e-7f;
    switch (mode) {
        case ForceMode::Force: pendingForce_ += force; break;
        case ForceMode::Acceleration: pendingForce_ += force * m; break;
        case ForceMode::Impulse: set_velocity(velocity_ + force / m); break;
        case ForceMode::VelocityChange: set_velocity(velocity_ + force); break;
    }
    sleeping_ = false;
    wakeRequested_ = true;
    sleepRequested_ = false;
}

void Rigidbody::MovePosition(Vector3 p) {
    movePosition_ = p;
    hasMovePosition_ = true;
}

void Rigidbody::MoveRotation(Quaternion r) {
    moveRotation_ = r;
    hasMoveRotation_ = true;
}

void Rigidbody::Sleep() {
    if (isKinematic) return;
    velocity_ = angularVelocity_ = Vector3{};
    velocityDirty_ = true;
    sleeping_ = sleepRequested_ = true;
    wakeRequested_ = false;
}

void Rigidbody::WakeUp() {
    sleeping_ = sleepRequested_ = false;
    wakeRequested_ = true;
}

}  // namespace engine
