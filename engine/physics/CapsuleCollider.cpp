/*
 * Scales a capsule so that it stays round, using the larger of the two scales across its axis.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

namespace engine {

Collider::Shape CapsuleCollider::WorldShape(Vector3 s) const {
    int axis = Mathf::Clamp(direction, 0, 2);
    float scale[3] = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    Shape shape;
    shape.kind = Shape::Kind::Capsule;
    shape.direction = axis;
    shape.radius = std::fabs(radius) * across;
    // Radius 0.5 and height 2 at scale (2,1,3) along Y give radius 1.5, so height rises to 3.
    shape.height = std::max(std::fabs(height) * scale[axis], 2.f * shape.radius);
    shape.offset = Vector3::Scale(center, s);
    return shape;
}

}  // namespace engine
