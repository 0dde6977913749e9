#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;
    float height = 2.f;  // end to end; never less than the diameter
    int direction = 1;   // 0 X, 1 Y, 2 Z

    Shape WorldShape(Vector3 lossyScale) const override;
};

}  // namespace engine
