#include "engine/physics/PhysicsState.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

int LayerOf(const GameObject* go) { return go->layer >= 0 && go->layer < 32 ? go->layer : 0; }

bool LayersCollide(int a, int b) { return ((PhysicsWorld::Settings().ignoreMasks[a] >> b) & 1u) == 0; }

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

}  // namespace

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    End a = EndOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    End b = EndOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (a.body && a.body == b.body) return false;
    if (!LayersCollide(a.layer, b.layer)) return false;
    if (a.trigger || b.trigger) return a.body || b.body;
    return a.dynamic || b.dynamic;
}

namespace {

// A trigger only needs to know whether it overlaps, which the step tests afterwards; Bullet's
// contact generation would solve for penetration depth on every pair.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    if (IsTrigger(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject)) ||
        IsTrigger(static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject)))
        return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

}  // namespace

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

BodyState* PhysicsState::Of(const Rigidbody* rb) { return rb->physicsState_; }

PhysicsState::PhysicsState() {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    dispatcher.setNearCallback(NearCallback);
    // Static colliders only get new boxes when they move, which the sync does itself.
    world.setForceUpdateAllAabbs(false);
    world.setGravity(Bt(gravity));
}

PhysicsState::~PhysicsState() {
    for (auto& c : colliders) {
        if (c->mode == ColliderState::Mode::Standalone) world.removeCollisionObject(c->object.get());
        c->collider->physicsState_ = nullptr;
    }
    for (auto& b : bodies) {
        if (b->inWorld) world.removeRigidBody(b->body.get());
        b->rb->physicsState_ = nullptr;
    }
}

}  // namespace engine
