/*
 * Registers each collider with the physics world for its lifetime and computes its bounds straight
 * from the component and transform. As bounds does not consult Bullet, it reflects a move at once,
 * without a sync.
 */
#include "engine/physics/Collider.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Collider::Collider() { PhysicsWorld::Get().Add(this); }

Collider::~Collider() {
    // Existing may give null, and then there is nothing to leave.
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->Remove(this);
}

Rigidbody* Collider::attachedRigidbody() const { return gameObject() ? GetComponentInParent<Rigidbody>() : nullptr; }

int Collider::layer() const { return gameObject()->layer; }

Bounds Collider::bounds() const {
    if (!gameObject() || !enabled() || !gameObject()->activeInHierarchy()) return {};
    const Transform* t = transform();
    Shape s = WorldShape(t->lossyScale());
    Quaternion r = t->rotation();
    Bounds b;
    b.center = t->position() + r * s.offset;
    Vector3 half;
    Vector3 round;  // added after rotating: the part that looks the same from every side
    switch (s.kind) {
        case Shape::Kind::Box: half = s.halfExtents; break;
        case Shape::Kind::Sphere: round = {s.radius, s.radius, s.radius}; break;
        case Shape::Kind::Capsule: {
            // Half the distance between the cap centres: height 2 and radius 0.5 give 0.5.
            float segment = std::max(0.f, s.height * 0.5f - s.radius);
            if (s.direction == 0) half.x = segment;
            else if (s.direction == 2) half.z = segment;
            else half.y = segment;
            round = {s.radius, s.radius, s.radius};
            break;
        }
    }
    // Each world extent sums the rotated local axes' reach along it. A box with half extents of 1,
    // turned 45 degrees about Z, reaches 0.707 + 0.707 = 1.414 along X.
    Vector3 ax = r * Vector3{1, 0, 0}, ay = r * Vector3{0, 1, 0}, az = r * Vector3{0, 0, 1};
    b.extents = Vector3{std::fabs(ax.x) * half.x + std::fabs(ay.x) * half.y + std::fabs(az.x) * half.z,
                        std::fabs(ax.y) * half.x + std::fabs(ay.y) * half.y + std::fabs(az.y) * half.z,
                        std::fabs(ax.z) * half.x + std::fabs(ay.z) * half.y + std::fabs(az.z) * half.z} +
                round;
    return b;
}

}  // namespace engine
