/*
 * Scales the sphere's centre and radius into a collision shape.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

namespace engine {

Collider::Shape SphereCollider::WorldShape(Vector3 s) const {
    Shape shape;
    shape.kind = Shape::Kind::Sphere;
    // Absolute values keep mirrored scales positive: radius 0.5 under scale (1, -3, 2) gives 1.5.
    shape.radius = std::fabs(radius) * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    shape.offset = Vector3::Scale(center, s);
    return shape;
}

}  // namespace engine
