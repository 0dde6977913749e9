#pragma once
// The engine's physics world on Bullet: created with the first collider or body, stepped by the
// main loop's fixed step and torn down by MainLoop::Reset(). Game code uses the components and
// Physics; this is for them.
//
// Events: a trigger pair is a trigger collider and any other collider where at least one of the
// two has a Rigidbody (kinematic counts); a collision pair is two solid colliders where at least
// one has a non-kinematic body. Enter, Stay (every step) and Exit go to every MonoBehaviour on
// each collider's active object and, if different, on its attached body's object, whether the
// behaviour is enabled or not. A pair ends with its Exit when a collider is disabled or its object
// deactivated (next step), or when Destroy() is called on it or its object (at the end of that
// frame, to the surviving side only). Colliders removed without Destroy() — scene unloads and
// MainLoop::Reset() — drop their pairs silently.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"

class btDiscreteDynamicsWorld;
class btRigidBody;

namespace engine {

class Collider;
class Rigidbody;

struct PhysicsSettings {
    std::array<std::string, 32> layerNames;
    std::array<std::uint32_t, 32> ignoreMasks{};  // bit b of entry a: layers a and b do not collide
    static PhysicsSettings Defaults();
};

class PhysicsWorld {
public:
    static PhysicsWorld& Get();
    static PhysicsWorld* Existing();
    // Plugs the world into the main loop so settings are reset with it.
    static void Hook();
    static PhysicsSettings& Settings();
    ~PhysicsWorld();

    void Add(Collider* c);
    void Remove(Collider* c);
    void Add(Rigidbody* rb);
    void Remove(Rigidbody* rb);

    void Step(float dt);
    void LayerMatrixChanged();

    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask, bool triggers);
    std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                       bool triggers);
    std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask, bool triggers);

    // Delivers the Exits of pairs whose side is about to be destroyed (run at the end of a frame).
    void ExitDestroyed();

    // For packages built on Bullet itself (a raycast vehicle): the Bullet world, and a body's
    // Bullet object brought up to date with its components. Bullet objects a package adds to the
    // world (actions, constraints) it removes again before the body or the world goes.
    btDiscreteDynamicsWorld* bulletWorld();
    btRigidBody* BulletBodyOf(Rigidbody* rb);

private:
    PhysicsWorld();
    static void Teardown();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
