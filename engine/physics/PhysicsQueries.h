#pragma once
// Ray casts and overlap tests against the world as the transforms are at the call. Private to
// engine/physics: game code calls Physics.
#include <vector>

#include "engine/physics/BulletSync.h"
#include "engine/physics/PhysicsState.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class PhysicsQueries {
public:
    PhysicsQueries(PhysicsState& state, BulletSync& sync);

    // Nearest first; only the nearest unless `all`.
    std::vector<RaycastHit> Ray(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, bool triggers,
                                bool all);
    std::vector<Collider*> Overlap(Vector3 center, float radius, int layerMask, bool triggers);

private:
    PhysicsState& s_;
    BulletSync& sync_;
};

}  // namespace engine
