#pragma once
// Bullet's world ray test, with boxes (alone or the children of a compound) met by the exact
// slab test instead of Bullet's iterative convex cast: a wheel's or a driver's short ray against
// the ground boxes costs a few comparisons, and lands where the box's face is. Every other shape,
// and a ray that starts inside a box, goes to Bullet's own test. The callback is used as
// btCollisionWorld::rayTest uses it: needsCollision first, results with the normal in world
// space, a compound's child index as the hit's triangle index.
#include <btBulletCollisionCommon.h>

namespace engine {

void ExactRayTest(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                  btCollisionWorld::RayResultCallback& callback);

}  // namespace engine
