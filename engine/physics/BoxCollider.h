/*
 * A box collider, one unit wide on each axis by default.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    Vector3 center;
    Vector3 size{1, 1, 1};

    Shape WorldShape(Vector3 lossyScale) const override;
};

}  // namespace engine
