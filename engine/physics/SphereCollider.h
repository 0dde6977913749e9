#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;

    // The radius follows the largest axis of the scale.
    Shape WorldShape(Vector3 lossyScale) const override;
};

}  // namespace engine
