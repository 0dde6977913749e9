#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <compare>
#include <map>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/MainLoop.h"
#include "engine/core/RoutineRunner.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

constexpr int kColliderObject = 1;
constexpr int kBodyObject = 2;
// Resting contacts hover around zero separation; this keeps a settled body touching.
constexpr float kTouchDistance = 0.01f;
// Rays are clipped to this length so the hit fraction keeps centimetre precision.
constexpr float kMaxRayLength = 1e5f;
constexpr int kGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kMask = btBroadphaseProxy::AllFilter;

// Never freed at exit: components destroyed during static teardown still look it up.
PhysicsWorld* g_world = nullptr;
bool g_hooked = false;

btVector3 Bt(Vector3 v) { return {v.x, v.y, v.z}; }
btQuaternion Bt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Vector3 Vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quaternion Quat(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

int LayerOf(const GameObject* go) { return go->layer >= 0 && go->layer < 32 ? go->layer : 0; }

bool LayersCollide(int a, int b) { return ((PhysicsWorld::Settings().ignoreMasks[a] >> b) & 1u) == 0; }

// Destroy() was called on the object or one of its parents: it goes away at the end of the frame.
bool Doomed(const Component* c) {
    if (c->destroyQueued()) return true;
    for (const Transform* t = c->transform(); t; t = t->parent())
        if (t->destroyQueued() || t->gameObject()->destroyQueued()) return true;
    return false;
}

std::unique_ptr<btCollisionShape> MakeShape(const Collider::Shape& s) {
    switch (s.kind) {
        case Collider::Shape::Kind::Box: {
            btVector3 half = Bt(s.halfExtents);
            half.setMax(btVector3(1e-3f, 1e-3f, 1e-3f));
            auto box = std::make_unique<btBoxShape>(half);
            // Bullet keeps the margin inside the box; thin boxes need a thinner one.
            box->setMargin(std::min(0.04f, 0.5f * half[half.minAxis()]));
            return box;
        }
        case Collider::Shape::Kind::Sphere:
            return std::make_unique<btSphereShape>(std::max(s.radius, 1e-4f));
        case Collider::Shape::Kind::Capsule: {
            float r = std::max(s.radius, 1e-4f);
            float cylinder = std::max(0.f, s.height - 2.f * r);
            if (s.direction == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
            if (s.direction == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
            return std::make_unique<btCapsuleShape>(r, cylinder);
        }
    }
    return nullptr;
}

std::vector<GameObject*> Receivers(Collider* c, Rigidbody* rb) {
    std::vector<GameObject*> out;
    GameObject* go = c->gameObject();
    if (go->activeInHierarchy()) out.push_back(go);
    if (rb && rb->gameObject() != go && rb->gameObject()->activeInHierarchy())
        out.push_back(rb->gameObject());
    return out;
}

Routine WatchDestroys() {
    for (;;) {
        co_await WaitForEndOfFrame{};
        if (g_world) g_world->ExitDestroyed();
    }
}

}  // namespace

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
    Vector3 pos;  // pose last exchanged with the transform
    Quaternion rot;
    Vector3 stepVelocity;
};

namespace {

struct End {
    const BodyState* body;
    bool trigger;
    bool dynamic;
    int layer;
};

End EndOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kBodyObject) {
        auto* b = static_cast<const BodyState*>(o->getUserPointer());
        return {b, false, !b->kinematic, b->layer};
    }
    auto* c = static_cast<const ColliderState*>(o->getUserPointer());
    return {c->body, c->trigger, c->body && !c->body->kinematic, c->layer};
}

// Which pairs Bullet looks at, and so which pairs can touch at all.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        End a = EndOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        End b = EndOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (a.body && a.body == b.body) return false;
        if (!LayersCollide(a.layer, b.layer)) return false;
        if (a.trigger || b.trigger) return a.body || b.body;
        return a.dynamic || b.dynamic;
    }
};

ColliderState* Resolve(const btCollisionObject* o, int childIndex) {
    if (o->getUserIndex() == kColliderObject) return static_cast<ColliderState*>(o->getUserPointer());
    if (o->getUserIndex() != kBodyObject) return nullptr;
    auto* b = static_cast<BodyState*>(o->getUserPointer());
    if (childIndex >= 0 && childIndex < static_cast<int>(b->children.size())) return b->children[childIndex];
    return b->children.size() == 1 ? b->children[0] : nullptr;
}

bool IsTrigger(const btCollisionObject* o) {
    return o->getUserIndex() == kColliderObject && static_cast<const ColliderState*>(o->getUserPointer())->trigger;
}

// A trigger only needs to know whether it overlaps, which the step tests afterwards; Bullet's
// contact generation would solve for penetration depth on every pair.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    if (IsTrigger(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject)) ||
        IsTrigger(static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject)))
        return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

struct Part {
    ColliderState* collider;
    btTransform pose;
};

void PartsOf(const btCollisionObject* o, std::vector<Part>& out) {
    out.clear();
    if (o->getUserIndex() == kColliderObject) {
        out.push_back({static_cast<ColliderState*>(o->getUserPointer()), o->getWorldTransform()});
        return;
    }
    auto* b = static_cast<BodyState*>(o->getUserPointer());
    for (size_t i = 0; i < b->children.size(); ++i)
        out.push_back({b->children[i], o->getWorldTransform() * b->compound->getChildTransform(static_cast<int>(i))});
}

bool Overlaps(const Part& a, const Part& b) {
    auto* sa = static_cast<const btConvexShape*>(a.collider->btShape.get());
    auto* sb = static_cast<const btConvexShape*>(b.collider->btShape.get());
    btGjkEpaSolver2::sResults r;
    // The distance is between the shapes' cores; each shape's margin wraps its core.
    if (btGjkEpaSolver2::Distance(sa, a.pose, sb, b.pose, b.pose.getOrigin() - a.pose.getOrigin(), r))
        return r.distance <= sa->getMargin() + sb->getMargin();
    return r.status == btGjkEpaSolver2::sResults::Penetrating;
}

struct QueryFilter {
    int layerMask;
    bool triggers;
    bool Accept(const ColliderState* c) const {
        return c && ((layerMask >> c->layer) & 1) && (triggers || !c->trigger);
    }
    bool Broadphase(btBroadphaseProxy* proxy) const {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kColliderObject) return Accept(static_cast<const ColliderState*>(o->getUserPointer()));
        return o->getUserIndex() == kBodyObject;  // its children are checked one by one
    }
};

struct RayHits : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    bool all;
    struct Hit {
        float fraction;
        ColliderState* collider;
        btVector3 normal;
    };
    std::vector<Hit> hits;
    RayHits(QueryFilter f, bool everyHit) : filter(f), all(everyHit) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Broadphase(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* c = Resolve(r.m_collisionObject, index);
        if (!filter.Accept(c) || (!all && r.m_hitFraction >= m_closestHitFraction)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (all) {
            hits.push_back({r.m_hitFraction, c, n});
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hits.assign(1, {r.m_hitFraction, c, n});
        return r.m_hitFraction;
    }
};

struct OverlapHits : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* probe;
    std::vector<ColliderState*> found;
    OverlapHits(QueryFilter f, const btCollisionObject* p) : filter(f), probe(p) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Broadphase(proxy); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        if (cp.getDistance() > 0.f) return 0;
        bool probeFirst = w0->getCollisionObject() == probe;
        ColliderState* c = probeFirst ? Resolve(w1->getCollisionObject(), i1) : Resolve(w0->getCollisionObject(), i0);
        if (filter.Accept(c) && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
};

struct PairKey {
    std::uint64_t a = 0, b = 0;
    auto operator<=>(const PairKey&) const = default;
};

PairKey KeyOf(const Collider* x, const Collider* y) {
    std::uint64_t i = x->GetInstanceID(), j = y->GetInstanceID();
    return i < j ? PairKey{i, j} : PairKey{j, i};
}

}  // namespace

struct PhysicsWorld::Impl {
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

    struct Pair {
        Ref<Collider> a, b;  // a has the lower instance id
        bool trigger = false;
    };
    std::map<PairKey, Pair> pairs;
    bool aabbsStale = false;

    Impl() {
        world.getPairCache()->setOverlapFilterCallback(&filter);
        dispatcher.setNearCallback(NearCallback);
        // Static colliders only get new boxes when they move, which the sync does itself.
        world.setForceUpdateAllAabbs(false);
        world.setGravity(Bt(gravity));
    }

    ~Impl() {
        for (auto& c : colliders) {
            if (c->mode == ColliderState::Mode::Standalone) world.removeCollisionObject(c->object.get());
            c->collider->physicsState_ = nullptr;
        }
        for (auto& b : bodies) {
            if (b->inWorld) world.removeRigidBody(b->body.get());
            b->rb->physicsState_ = nullptr;
        }
    }

    // ---------------------------------------------------------------- transforms into Bullet

    void RemoveStandalone(ColliderState& c) {
        if (c.mode == ColliderState::Mode::Standalone) world.removeCollisionObject(c.object.get());
        c.mode = ColliderState::Mode::Off;
    }

    // Empties a body's compound so none of its shapes is referenced; the next sync rebuilds it.
    void DropShape(BodyState& b) {
        if (b.inWorld) {
            world.removeRigidBody(b.body.get());
            b.inWorld = false;
        }
        if (b.body) b.body->setCollisionShape(&empty);
        b.compound.reset();
        for (ColliderState* c : b.children) c->inCompound = nullptr;
        b.children.clear();
    }

    std::unordered_map<const GameObject*, BodyState*> bodyOf;

    // The collider's attached body, as GetComponentInParent would find it, without the casts.
    BodyState* AttachedBody(const Transform* t) const {
        for (; t; t = t->parent())
            if (auto it = bodyOf.find(t->gameObject()); it != bodyOf.end()) return it->second;
        return nullptr;
    }

    void Sync() {
        if (!(gravity == Physics::gravity)) {
            gravity = Physics::gravity;
            world.setGravity(Bt(gravity));
        }
        bodyOf.clear();
        for (auto& b : bodies) {
            b->wanted.clear();
            GameObject* go = b->rb->gameObject();
            b->active = go && go->activeInHierarchy();
            if (go && !b->rb->destroyQueued()) bodyOf.emplace(go, b.get());  // the first body wins
        }
        for (auto& c : colliders) SyncCollider(*c);
        for (auto& b : bodies) SyncBody(*b);
        for (auto& c : colliders) c->shapeChanged = false;
    }

    void SyncCollider(ColliderState& c) {
        Collider* col = c.collider;
        GameObject* go = col->gameObject();
        if (!go || !col->enabled() || !go->activeInHierarchy()) {
            RemoveStandalone(c);
            c.body = nullptr;
            return;
        }
        Transform* t = go->transform();
        Collider::Shape s = col->WorldShape(t->lossyScale());
        if (!c.btShape || !(s == c.shape)) {
            if (c.inCompound) DropShape(*c.inCompound);
            c.btShape = MakeShape(s);
            c.shape = s;
            c.shapeChanged = true;
        }
        BodyState* body = AttachedBody(t);
        int layer = LayerOf(go);
        if (body && !col->isTrigger) {
            RemoveStandalone(c);
            c.mode = ColliderState::Mode::Child;
            c.body = body;
            c.trigger = false;
            c.layer = layer;
            body->wanted.push_back(&c);
            return;
        }
        Quaternion r = t->rotation();
        Vector3 p = t->position() + r * s.offset;
        bool readd = c.mode != ColliderState::Mode::Standalone || c.body != body || c.trigger != col->isTrigger ||
                     c.layer != layer || c.shapeChanged;
        if (!c.object) {
            c.object = std::make_unique<btCollisionObject>();
            c.object->setUserPointer(&c);
            c.object->setUserIndex(kColliderObject);
        }
        btTransform xf(Bt(r), Bt(p));
        if (readd) {
            RemoveStandalone(c);
            c.body = body;
            c.trigger = col->isTrigger;
            c.layer = layer;
            c.object->setCollisionShape(c.btShape.get());
            int flags = c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
            flags |= body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
            c.object->setCollisionFlags(flags);
            c.object->setWorldTransform(xf);
            // The sync moves it when its transform moves; Bullet need not refresh it each step.
            c.object->forceActivationState(ISLAND_SLEEPING);
            world.addCollisionObject(c.object.get(), kGroup, kMask);
            c.mode = ColliderState::Mode::Standalone;
        } else if (!(p == c.pos) || !(r == c.rot)) {
            c.object->setWorldTransform(xf);
            world.updateSingleAabb(c.object.get());
        }
        c.pos = p;
        c.rot = r;
    }

    void SyncBody(BodyState& b) {
        Rigidbody* rb = b.rb;
        if (!b.active) {
            DropShape(b);
            return;
        }
        Transform* t = rb->transform();
        if (rb->hasMovePosition_) t->set_position(rb->movePosition_);
        if (rb->hasMoveRotation_) t->set_rotation(rb->moveRotation_);
        rb->hasMovePosition_ = rb->hasMoveRotation_ = false;
        Vector3 P = t->position();
        Quaternion R = t->rotation();

        bool rebuild = !b.created || b.wanted != b.children;
        Quaternion Rinv = R.Inverse();
        bool childMoved = false;
        for (ColliderState* c : b.wanted) {
            rebuild = rebuild || c->shapeChanged;
            Transform* ct = c->collider->transform();
            Vector3 p = c->shape.offset;
            Quaternion r;
            if (ct != t) {
                r = Rinv * ct->rotation();
                p = Rinv * (ct->position() - P) + r * c->shape.offset;
            }
            if (!(p == c->pos) || !(r == c->rot)) {
                c->pos = p;
                c->rot = r;
                childMoved = true;
            }
        }

        bool first = !b.created;
        bool readd = !b.inWorld;
        if (first) {
            btRigidBody::btRigidBodyConstructionInfo ci(1.f, nullptr, &empty);
            b.body = std::make_unique<btRigidBody>(ci);
            b.body->setUserPointer(&b);
            b.body->setUserIndex(kBodyObject);
            b.created = true;
        }
        bool massDirty = first || rebuild || childMoved;
        if (rebuild) {
            DropShape(b);
            readd = true;
            if (!b.wanted.empty()) {
                b.compound = std::make_unique<btCompoundShape>();
                for (ColliderState* c : b.wanted) {
                    b.compound->addChildShape(btTransform(Bt(c->rot), Bt(c->pos)), c->btShape.get());
                    c->inCompound = &b;
                }
            }
            b.body->setCollisionShape(b.compound ? static_cast<btCollisionShape*>(b.compound.get()) : &empty);
            b.children = b.wanted;
        } else if (childMoved) {
            for (size_t i = 0; i < b.children.size(); ++i)
                b.compound->updateChildTransform(static_cast<int>(i),
                                                 btTransform(Bt(b.children[i]->rot), Bt(b.children[i]->pos)), false);
            b.compound->recalculateLocalAabb();
        }

        bool kinematic = rb->isKinematic;
        float mass = std::max(rb->mass, 1e-7f);
        if (massDirty || kinematic != b.kinematic || mass != b.mass) {
            if (kinematic) {
                b.body->setMassProps(0.f, btVector3(0, 0, 0));
                // Not static: Bullet only derives a kinematic body's velocity from its moves then.
                int flags = b.body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT;
                b.body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
                b.body->forceActivationState(DISABLE_DEACTIVATION);
            } else {
                btVector3 inertia(mass / 6.f, mass / 6.f, mass / 6.f);
                if (b.compound) b.compound->calculateLocalInertia(mass, inertia);
                b.body->setMassProps(mass, inertia);
                b.body->setCollisionFlags(b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
                if (b.kinematic || first) b.body->forceActivationState(ACTIVE_TAG);
            }
            b.body->updateInertiaTensor();
            readd = readd || kinematic != b.kinematic;
            b.kinematic = kinematic;
            b.mass = mass;
        }
        int layer = LayerOf(rb->gameObject());
        readd = readd || layer != b.layer;
        b.layer = layer;

        RigidbodyConstraints cons = rb->constraints;
        b.body->setLinearFactor(btVector3(HasFlag(cons, RigidbodyConstraints::FreezePositionX) ? 0.f : 1.f,
                                          HasFlag(cons, RigidbodyConstraints::FreezePositionY) ? 0.f : 1.f,
                                          HasFlag(cons, RigidbodyConstraints::FreezePositionZ) ? 0.f : 1.f));
        b.body->setAngularFactor(btVector3(HasFlag(cons, RigidbodyConstraints::FreezeRotationX) ? 0.f : 1.f,
                                           HasFlag(cons, RigidbodyConstraints::FreezeRotationY) ? 0.f : 1.f,
                                           HasFlag(cons, RigidbodyConstraints::FreezeRotationZ) ? 0.f : 1.f));
        int bodyFlags = b.body->getFlags();
        b.body->setFlags(rb->useGravity ? bodyFlags & ~BT_DISABLE_WORLD_GRAVITY : bodyFlags | BT_DISABLE_WORLD_GRAVITY);
        b.body->setGravity(rb->useGravity ? Bt(Physics::gravity) : btVector3(0, 0, 0));

        btTransform xf(Bt(R), Bt(P));
        bool poseChanged = first || !(P == b.pos) || !(R == b.rot);
        if (kinematic) {
            // The step turns the move since the last step into the body's velocity.
            b.body->setWorldTransform(xf);
            if (first) b.body->setInterpolationWorldTransform(xf);
        } else if (poseChanged) {
            b.body->setWorldTransform(xf);
            b.body->setInterpolationWorldTransform(xf);
            if (!first) b.body->activate(true);
        }
        b.pos = P;
        b.rot = R;

        if (rb->velocityDirty_) {
            if (!kinematic) {
                b.body->setLinearVelocity(Bt(rb->velocity_));
                b.body->setAngularVelocity(Bt(rb->angularVelocity_));
                if (rb->velocity_.sqrMagnitude() > 0.f || rb->angularVelocity_.sqrMagnitude() > 0.f)
                    b.body->activate(true);
            }
            rb->velocityDirty_ = false;
        }
        if (rb->wakeRequested_) b.body->activate(true);
        if (rb->sleepRequested_ && !kinematic) b.body->setActivationState(ISLAND_SLEEPING);
        rb->wakeRequested_ = rb->sleepRequested_ = false;

        if (readd) {
            if (b.inWorld) world.removeRigidBody(b.body.get());
            world.addRigidBody(b.body.get(), kGroup, kMask);
            b.inWorld = true;
        } else if (poseChanged || kinematic) {
            world.updateSingleAabb(b.body.get());
        }
    }

    void SyncForQuery() {
        Sync();
        if (aabbsStale) {
            world.updateAabbs();
            aabbsStale = false;
        }
    }

    // ---------------------------------------------------------------- the step

    void Step(float dt) {
        Sync();
        for (auto& b : bodies) {
            if (!b->inWorld) continue;
            Rigidbody* rb = b->rb;
            if (b->kinematic) continue;
            btRigidBody* body = b->body.get();
            if (body->isActive()) {
                // Drag as the usual engine applies it: a fraction of the velocity per second.
                if (rb->drag > 0.f) body->setLinearVelocity(body->getLinearVelocity() * std::max(0.f, 1.f - dt * rb->drag));
                if (rb->angularDrag > 0.f)
                    body->setAngularVelocity(body->getAngularVelocity() * std::max(0.f, 1.f - dt * rb->angularDrag));
            }
            if (rb->pendingForce_.sqrMagnitude() > 0.f) {
                body->activate(true);
                body->applyCentralForce(Bt(rb->pendingForce_));
            }
            b->stepVelocity = Vec(body->getLinearVelocity());
        }
        for (auto& b : bodies) b->rb->pendingForce_ = {};

        world.stepSimulation(dt, 0, dt);
        aabbsStale = true;

        for (auto& b : bodies) {
            if (!b->inWorld) continue;
            Rigidbody* rb = b->rb;
            btRigidBody* body = b->body.get();
            if (b->kinematic) {
                b->stepVelocity = Vec(body->getLinearVelocity());
                rb->velocity_ = b->stepVelocity;
                rb->angularVelocity_ = Vec(body->getAngularVelocity());
                rb->sleeping_ = false;
                continue;
            }
            WriteBack(*b);
        }
        DeliverStep();
    }

    void WriteBack(BodyState& b) {
        Rigidbody* rb = b.rb;
        btRigidBody* body = b.body.get();
        btTransform xf = body->getWorldTransform();
        Vector3 p = Vec(xf.getOrigin());
        Quaternion r = Quat(xf.getRotation());
        RigidbodyConstraints cons = rb->constraints;
        // Frozen axes stay exactly where they were; the solver would otherwise let them creep.
        bool clamp = false;
        if (HasFlag(cons, RigidbodyConstraints::FreezePositionX) && p.x != b.pos.x) { p.x = b.pos.x; clamp = true; }
        if (HasFlag(cons, RigidbodyConstraints::FreezePositionY) && p.y != b.pos.y) { p.y = b.pos.y; clamp = true; }
        if (HasFlag(cons, RigidbodyConstraints::FreezePositionZ) && p.z != b.pos.z) { p.z = b.pos.z; clamp = true; }
        if (HasFlag(cons, RigidbodyConstraints::FreezeRotation) && !(r == b.rot)) { r = b.rot; clamp = true; }
        if (clamp) {
            xf = btTransform(Bt(r), Bt(p));
            body->setWorldTransform(xf);
            body->setInterpolationWorldTransform(xf);
        }
        Transform* t = rb->transform();
        if (!(p == b.pos)) t->set_position(p);
        if (!(r == b.rot)) t->set_rotation(r);
        b.pos = t->position();
        b.rot = t->rotation();
        Vector3 v = rb->Masked(Vec(body->getLinearVelocity()), true);
        Vector3 w = rb->Masked(Vec(body->getAngularVelocity()), false);
        body->setLinearVelocity(Bt(v));
        body->setAngularVelocity(Bt(w));
        rb->velocity_ = v;
        rb->angularVelocity_ = w;
        rb->sleeping_ = body->getActivationState() == ISLAND_SLEEPING;
    }

    // ---------------------------------------------------------------- events

    struct Touch {
        ColliderState* a = nullptr;  // the lower instance id
        ColliderState* b = nullptr;
        bool trigger = false;
        std::vector<ContactPoint> points;  // seen from a
    };

    std::map<PairKey, Touch> CollectTouches() {
        std::map<PairKey, Touch> now;
        int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            for (int j = 0; j < m->getNumContacts(); ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                ColliderState* c0 = Resolve(m->getBody0(), pt.m_index0);
                ColliderState* c1 = Resolve(m->getBody1(), pt.m_index1);
                if (!c0 || !c1 || c0 == c1) continue;
                if (pt.getDistance() > kTouchDistance || !LayersCollide(c0->layer, c1->layer)) continue;
                PairKey key = KeyOf(c0->collider, c1->collider);
                bool zeroFirst = c0->collider->GetInstanceID() == key.a;
                Touch& touch = now[key];
                touch.a = zeroFirst ? c0 : c1;
                touch.b = zeroFirst ? c1 : c0;
                ContactPoint cp;
                cp.point = Vec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                cp.normal = Vec(zeroFirst ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB);
                cp.separation = pt.getDistance();
                cp.thisCollider = touch.a->collider;
                cp.otherCollider = touch.b->collider;
                touch.points.push_back(cp);
            }
        }
        std::vector<Part> parts0, parts1;
        btBroadphasePairArray& candidates = world.getPairCache()->getOverlappingPairArray();
        for (int i = 0; i < candidates.size(); ++i) {
            auto* o0 = static_cast<const btCollisionObject*>(candidates[i].m_pProxy0->m_clientObject);
            auto* o1 = static_cast<const btCollisionObject*>(candidates[i].m_pProxy1->m_clientObject);
            if (!IsTrigger(o0) && !IsTrigger(o1)) continue;
            PartsOf(o0, parts0);
            PartsOf(o1, parts1);
            for (const Part& p0 : parts0)
                for (const Part& p1 : parts1) {
                    if (!LayersCollide(p0.collider->layer, p1.collider->layer) || !Overlaps(p0, p1)) continue;
                    PairKey key = KeyOf(p0.collider->collider, p1.collider->collider);
                    bool zeroFirst = p0.collider->collider->GetInstanceID() == key.a;
                    Touch& touch = now[key];
                    touch.a = zeroFirst ? p0.collider : p1.collider;
                    touch.b = zeroFirst ? p1.collider : p0.collider;
                    touch.trigger = true;
                }
        }
        return now;
    }

    static Rigidbody* BodyOf(Collider* c) {
        ColliderState* s = c->physicsState_;
        return s && s->body ? s->body->rb : c->attachedRigidbody();
    }

    static Vector3 StepVelocity(const ColliderState* c) { return c && c->body ? c->body->stepVelocity : Vector3{}; }

    enum class Phase { Enter, Stay, Exit };

    static void Send(Collider* self, Collider* other, bool trigger, Phase phase, const Collision* collision,
                     bool skipDoomed) {
        for (GameObject* go : Receivers(self, BodyOf(self))) {
            if (skipDoomed && Doomed(go->transform())) continue;
            for (MonoBehaviour* mb : go->GetComponents<MonoBehaviour>()) {
                if (!go->activeInHierarchy()) break;
                if (trigger) {
                    switch (phase) {
                        case Phase::Enter: World::Guard(mb, "OnTriggerEnter", [&] { mb->OnTriggerEnter(other); }); break;
                        case Phase::Stay: World::Guard(mb, "OnTriggerStay", [&] { mb->OnTriggerStay(other); }); break;
                        case Phase::Exit: World::Guard(mb, "OnTriggerExit", [&] { mb->OnTriggerExit(other); }); break;
                    }
                } else {
                    switch (phase) {
                        case Phase::Enter: World::Guard(mb, "OnCollisionEnter", [&] { mb->OnCollisionEnter(*collision); }); break;
                        case Phase::Stay: World::Guard(mb, "OnCollisionStay", [&] { mb->OnCollisionStay(*collision); }); break;
                        case Phase::Exit: World::Guard(mb, "OnCollisionExit", [&] { mb->OnCollisionExit(*collision); }); break;
                    }
                }
            }
        }
    }

    static Collision CollisionWith(Collider* other, Vector3 relativeVelocity) {
        Collision c;
        c.collider = other;
        c.rigidbody = BodyOf(other);
        c.gameObject = other->gameObject();
        c.transform = other->transform();
        c.relativeVelocity = relativeVelocity;
        return c;
    }

    // Tells both sides (or the ones still staying) of a pair.
    static void SendPair(Collider* a, Collider* b, bool trigger, Phase phase, const std::vector<ContactPoint>* points,
                         Vector3 va, Vector3 vb, bool toA, bool toB, bool skipDoomed) {
        if (trigger) {
            if (toA) Send(a, b, true, phase, nullptr, skipDoomed);
            if (toB) Send(b, a, true, phase, nullptr, skipDoomed);
            return;
        }
        if (toA) {
            Collision ca = CollisionWith(b, vb - va);
            if (points) ca.contacts = *points;
            Send(a, b, false, phase, &ca, skipDoomed);
        }
        if (toB) {
            Collision cb = CollisionWith(a, va - vb);
            if (points)
                for (ContactPoint p : *points) {
                    p.normal = -p.normal;
                    std::swap(p.thisCollider, p.otherCollider);
                    cb.contacts.push_back(p);
                }
            Send(b, a, false, phase, &cb, skipDoomed);
        }
    }

    void DeliverStep() {
        std::map<PairKey, Touch> now = CollectTouches();
        std::vector<Pair> ended;
        for (auto& [key, pair] : pairs) {
            auto it = now.find(key);
            if (it == now.end() || it->second.trigger != pair.trigger) ended.push_back(pair);
        }
        std::vector<std::pair<const Touch*, Phase>> current;
        std::map<PairKey, Pair> next;
        for (auto& [key, touch] : now) {
            auto it = pairs.find(key);
            bool stays = it != pairs.end() && it->second.trigger == touch.trigger;
            current.push_back({&touch, stays ? Phase::Stay : Phase::Enter});
            next[key] = Pair{touch.a->collider, touch.b->collider, touch.trigger};
        }
        pairs = std::move(next);
        for (const Pair& p : ended) {
            Collider* a = p.a.get();
            Collider* b = p.b.get();
            if (!a || !b) continue;
            ColliderState* sa = a->physicsState_;
            ColliderState* sb = b->physicsState_;
            SendPair(a, b, p.trigger, Phase::Exit, nullptr, StepVelocity(sa), StepVelocity(sb), true, true, false);
        }
        for (auto& [touch, phase] : current)
            SendPair(touch->a->collider, touch->b->collider, touch->trigger, phase, &touch->points,
                     StepVelocity(touch->a), StepVelocity(touch->b), true, true, false);
    }

    void ExitDestroyed() {
        std::vector<std::pair<Pair, std::pair<bool, bool>>> ended;
        for (auto it = pairs.begin(); it != pairs.end();) {
            Collider* a = it->second.a.get();
            Collider* b = it->second.b.get();
            bool da = !a || Doomed(a);
            bool db = !b || Doomed(b);
            if (!da && !db) {
                ++it;
                continue;
            }
            ended.push_back({it->second, {!da, !db}});
            it = pairs.erase(it);
        }
        for (auto& [p, survivors] : ended) {
            Collider* a = p.a.get();
            Collider* b = p.b.get();
            if (!a || !b) continue;
            SendPair(a, b, p.trigger, Phase::Exit, nullptr, StepVelocity(a->physicsState_),
                     StepVelocity(b->physicsState_), survivors.first, survivors.second, true);
        }
    }

    void ForgetPairsOf(const Collider* c) {
        std::uint64_t id = c->GetInstanceID();
        for (auto it = pairs.begin(); it != pairs.end();)
            it = (it->first.a == id || it->first.b == id) ? pairs.erase(it) : std::next(it);
    }

    // Pairs are filtered when Bullet first finds them; re-adding everything filters them again.
    void Refilter() {
        for (auto& c : colliders)
            if (c->mode == ColliderState::Mode::Standalone) {
                world.removeCollisionObject(c->object.get());
                world.addCollisionObject(c->object.get(), kGroup, kMask);
            }
        for (auto& b : bodies)
            if (b->inWorld) {
                world.removeRigidBody(b->body.get());
                world.addRigidBody(b->body.get(), kGroup, kMask);
            }
    }

    // ---------------------------------------------------------------- queries

    RaycastHit MakeHit(const RayHits::Hit& h, Vector3 origin, Vector3 dir, float length) {
        RaycastHit hit;
        hit.distance = h.fraction * length;
        hit.point = origin + dir * hit.distance;
        hit.normal = Vec(h.normal.normalized());
        hit.collider = h.collider->collider;
        hit.rigidbody = hit.collider->attachedRigidbody();
        hit.transform = hit.collider->transform();
        return hit;
    }

    std::vector<RaycastHit> Ray(Vector3 origin, Vector3 direction, float maxDistance, QueryFilter f, bool all) {
        Vector3 dir = direction.normalized();
        if (dir.sqrMagnitude() == 0.f || !(maxDistance > 0.f)) return {};
        SyncForQuery();
        float length = std::min(maxDistance, kMaxRayLength);
        RayHits cb(f, all);
        world.rayTest(Bt(origin), Bt(origin + dir * length), cb);
        std::sort(cb.hits.begin(), cb.hits.end(), [](const auto& x, const auto& y) { return x.fraction < y.fraction; });
        std::vector<RaycastHit> out;
        for (const auto& h : cb.hits) out.push_back(MakeHit(h, origin, dir, length));
        return out;
    }

    std::vector<Collider*> Overlap(Vector3 center, float radius, QueryFilter f) {
        if (!(radius >= 0.f)) return {};
        SyncForQuery();
        btSphereShape sphere(std::max(radius, 1e-4f));
        btCollisionObject probe;
        probe.setCollisionShape(&sphere);
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
        OverlapHits cb(f, &probe);
        world.contactTest(&probe, cb);
        std::vector<Collider*> out;
        for (ColliderState* c : cb.found) out.push_back(c->collider);
        return out;
    }
};

// ---------------------------------------------------------------- PhysicsWorld

PhysicsSettings PhysicsSettings::Defaults() {
    PhysicsSettings s;
    s.layerNames[0] = "Default";
    s.layerNames[2] = "Ignore Raycast";
    s.layerNames[5] = "UI";
    s.layerNames[8] = "Player";
    s.layerNames[9] = "TrafficCar";
    s.layerNames[25] = "RemotePlayer";
    return s;
}

PhysicsSettings& PhysicsWorld::Settings() {
    static PhysicsSettings settings = PhysicsSettings::Defaults();
    return settings;
}

void PhysicsWorld::Hook() {
    if (g_hooked) return;
    g_hooked = true;
    MainLoop::SetPhysicsStepper([](float dt) { if (g_world) g_world->Step(dt); }, [] { Teardown(); });
}

void PhysicsWorld::Teardown() {
    delete g_world;
    g_world = nullptr;
    Settings() = PhysicsSettings::Defaults();
    Physics::gravity = Vector3{0.f, -9.81f, 0.f};
    Physics::queriesHitTriggers = true;
}

PhysicsWorld& PhysicsWorld::Get() {
    if (!g_world) {
        Hook();
        g_world = new PhysicsWorld();
        RoutineRunner::Run(WatchDestroys());
    }
    return *g_world;
}

PhysicsWorld* PhysicsWorld::Existing() { return g_world; }

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Add(Collider* c) {
    auto s = std::make_unique<ColliderState>();
    s->collider = c;
    s->slot = impl_->colliders.size();
    c->physicsState_ = s.get();
    impl_->colliders.push_back(std::move(s));
}

void PhysicsWorld::Remove(Collider* c) {
    ColliderState* s = c->physicsState_;
    if (!s) return;
    impl_->RemoveStandalone(*s);
    if (s->inCompound) impl_->DropShape(*s->inCompound);
    impl_->ForgetPairsOf(c);
    c->physicsState_ = nullptr;
    auto& v = impl_->colliders;
    size_t slot = s->slot;
    v[slot] = std::move(v.back());
    v[slot]->slot = slot;
    v.pop_back();
}

void PhysicsWorld::Add(Rigidbody* rb) {
    auto s = std::make_unique<BodyState>();
    s->rb = rb;
    s->slot = impl_->bodies.size();
    rb->physicsState_ = s.get();
    impl_->bodies.push_back(std::move(s));
}

void PhysicsWorld::Remove(Rigidbody* rb) {
    BodyState* s = rb->physicsState_;
    if (!s) return;
    impl_->DropShape(*s);
    for (auto& c : impl_->colliders) {
        if (c->body != s) continue;
        impl_->RemoveStandalone(*c);
        c->mode = ColliderState::Mode::Off;
        c->body = nullptr;
    }
    rb->physicsState_ = nullptr;
    auto& v = impl_->bodies;
    size_t slot = s->slot;
    v[slot] = std::move(v.back());
    v[slot]->slot = slot;
    v.pop_back();
}

void PhysicsWorld::Step(float dt) { impl_->Step(dt); }

btDiscreteDynamicsWorld* PhysicsWorld::bulletWorld() { return &impl_->world; }

btRigidBody* PhysicsWorld::BulletBodyOf(Rigidbody* rb) {
    if (!rb) return nullptr;
    if (!rb->physicsState_ || !rb->physicsState_->created) impl_->Sync();
    BodyState* s = rb->physicsState_;
    return s && s->created ? s->body.get() : nullptr;
}
void PhysicsWorld::LayerMatrixChanged() { impl_->Refilter(); }
void PhysicsWorld::ExitDestroyed() { impl_->ExitDestroyed(); }

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                           bool triggers) {
    auto hits = impl_->Ray(origin, direction, maxDistance, {layerMask, triggers}, false);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                                 bool triggers) {
    return impl_->Ray(origin, direction, maxDistance, {layerMask, triggers}, true);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius, int layerMask, bool triggers) {
    return impl_->Overlap(center, radius, {layerMask, triggers});
}

}  // namespace engine
