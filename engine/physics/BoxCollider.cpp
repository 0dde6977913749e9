/*
 * Scales a box's size and center into a collider shape, with halved, non-negative extents even
 * under mirrored scale.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>

namespace engine {

Collider::Shape BoxCollider::WorldShape(Vector3 s) const {
    Shape shape;
    shape.kind = Shape::Kind::Box;
    shape.halfExtents = Vector3{std::fabs(size.x * s.x), std::fabs(size.y * s.y), std::fabs(size.z * s.z)} * 0.5f;
    shape.offset = Vector3::Scale(center, s);
    return shape;
}

}  // namespace engine
