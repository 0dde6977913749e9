#pragma once
// Base of the collider shapes. A collider with a Rigidbody on its object or a parent moves with
// that body; one without is static. Its layer and tag are its object's.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Bounds.h"

namespace engine {

class Rigidbody;
struct ColliderState;

class Collider : public Behaviour {
public:
    ~Collider() override;

    bool isTrigger = false;

    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape; empty while the collider is disabled or inactive.
    Bounds bounds() const;
    int layer() const;

    // The shape at a world scale, in the collider's object space (offset = the scaled center).
    struct Shape {
        enum class Kind { Box, Sphere, Capsule };
        Kind kind = Kind::Box;
        Vector3 halfExtents;  // box
        float radius = 0.f;   // sphere, capsule
        float height = 0.f;   // capsule, end to end
        int direction = 1;    // capsule axis: 0 X, 1 Y, 2 Z
        Vector3 offset;
        bool operator==(const Shape&) const = default;
    };
    virtual Shape WorldShape(Vector3 lossyScale) const = 0;

protected:
    Collider();

private:
    friend class PhysicsWorld;
    friend class PhysicsState;
    friend class BulletSync;
    friend class ContactEvents;
    ColliderState* physicsState_ = nullptr;
};

}  // namespace engine
