#pragma once
// What the physics world keeps per collider and body, and the Bullet world they live in; shared
// by its sections (the sync into Bullet, contact events, queries). Private to engine/physics.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace engine {

class GameObject;
class Rigidbody;

inline constexpr int kColliderObject = 1;
inline constexpr int kBodyObject = 2;
inline constexpr int kGroup = btBroadphaseProxy::DefaultFilter;
inline constexpr int kMask = btBroadphaseProxy::AllFilter;

inline btVector3 Bt(Vector3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion Bt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 Vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion Quat(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

int LayerOf(const GameObject* go);
bool LayersCollide(int a, int b);

struct BodyState;

struct ColliderState {
    Collider* collider = nullptr;
    size_t slot = 0;
    enum class Mode { Off, Standalone, Child } mode = Mode::Off;
    Collider::Shape shape;
    std::unique_ptr<btCollisionShape> btShape;
    bool shapeChanged = false;
    std::unique_ptr<btCollisionObject> object;  // while standalone (static, or a trigger)
    BodyState* body = nullptr;                 // the attached body while on
    BodyState* inCompound = nullptr;           // the body whose compound holds btShape
    bool trigger = false;
    int layer = 0;
    Vector3 pos;  // world pose pushed (standalone) or pose within the body (child)
    Quaternion rot;
    // Its object's world pose and scale as read at `poseClock` (Transform::PoseClock); 0: never.
    std::uint64_t poseClock = 0;
    Vector3 worldPos, worldScale;
    Quaternion worldRot;
    // Whether it takes part and the body it moves with, as found at SceneEdits count `editsSeen`.
    std::uint64_t editsSeen = ~std::uint64_t{0};
    bool live = false;
    BodyState* attached = nullptr;
    // The body whose frame its place was last worked out in (null while standalone or off), with
    // that body's object's local scale and the SceneEdits count then.
    BodyState* placedIn = nullptr;
    Vector3 placedAt, placedScale;  // its object's place on the body, without the shape's offset
    Quaternion placedRot;
    std::uint64_t placedEdits = ~std::uint64_t{0};
    bool poseKept = false;  // this sync left its world pose unread: its place on the body stands
};

struct BodyState {
    Rigidbody* rb = nullptr;
    size_t slot = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderState*> children;  // in compound child order
    std::vector<ColliderState*> wanted;    // gathered during a sync
    bool active = false;
    bool inWorld = false;
    bool created = false;
    bool kinematic = false;
    float mass = 0.f;
    int layer = 0;
    int constraints = 0;  // as last handed to Bullet, with the gravity below
    bool useGravity = false;
    Vector3 gravity;
    Vector3 pos;  // pose last exchanged with the transform
    Quaternion rot;
    // Its transform's world pose as read at `poseClock` (Transform::PoseClock); 0: never.
    std::uint64_t poseClock = 0;
    Vector3 worldPos;
    Quaternion worldRot;
    Vector3 stepVelocity;
};

// The collider a Bullet object (and, for a body, its compound child) stands for.
ColliderState* Resolve(const btCollisionObject* o, int childIndex);
bool IsTrigger(const btCollisionObject* o);

// Which pairs Bullet looks at, and so which pairs can touch at all.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

class PhysicsState {
public:
    PhysicsState();
    ~PhysicsState();
    PhysicsState(const PhysicsState&) = delete;
    PhysicsState& operator=(const PhysicsState&) = delete;

    // What the world keeps for a component; null while the world does not know it.
    static ColliderState* Of(const Collider* c) { return c->physicsState_; }
    static BodyState* Of(const Rigidbody* rb);

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btEmptyShape empty;
    PairFilter filter;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    Vector3 gravity = Physics::gravity;

    std::vector<std::unique_ptr<ColliderState>> colliders;
    std::vector<std::unique_ptr<BodyState>> bodies;
    std::unordered_map<const GameObject*, BodyState*> bodyOf;  // rebuilt by a sync after scene edits
    bool aabbsStale = false;
};

}  // namespace engine
