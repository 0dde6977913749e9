#pragma once
// The engine's physics world on Bullet: created with the first collider or body, stepped by the
// main loop's fixed-step hook (order MainLoop::kPhysicsOrder) and torn down by MainLoop::Reset().
// Game code uses the components and Physics; this is for them and for packages that extend the
// simulation.
//
// Events: a trigger pair is a trigger collider and any other collider where at least one of the
// two has a Rigidbody (kinematic counts); a collision pair is two solid colliders where at least
// one has a non-kinematic body. Enter, Stay (every step) and Exit go to every MonoBehaviour on
// each collider's active object and, if different, on its attached body's object, whether the
// behaviour is enabled or not. A pair ends with its Exit when a collider is disabled or its object
// deactivated (next step), or when Destroy() is called on it or its object (at the end of that
// frame, to the surviving side only). Colliders removed without Destroy() — scene unloads and
// MainLoop::Reset() — drop their pairs silently.
//
// One step: every component pushed into Bullet, drag and added forces, Bullet's own step (with
// any actions a package added to bulletWorld()), the moving bodies' poses read back, events.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/RaycastHit.h"

class btDiscreteDynamicsWorld;
class btRigidBody;

namespace engine {

class Collider;
class Rigidbody;

class PhysicsWorld {
public:
    static PhysicsWorld& Get();
    static PhysicsWorld* Existing();
    // Plugs the world into the main loop (its step and reset hooks); safe to call again.
    static void Hook();
    static PhysicsSettings& Settings() { return PhysicsSettings::Current(); }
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
    // world (actions, constraints) it removes again before the body or the world goes; the world
    // lives until MainLoop::Reset(), after every component is gone. A package that must act on
    // every step registers a MainLoop fixed-step hook ordered around kPhysicsOrder.
    btDiscreteDynamicsWorld* bulletWorld();
    btRigidBody* BulletBodyOf(Rigidbody* rb);

private:
    PhysicsWorld();
    static void Teardown();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
