#include "engine/physics/BulletSync.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/core/SceneEdits.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsQueryBatch.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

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

}  // namespace

BulletSync::BulletSync(PhysicsState& state) : s_(state) {}

void BulletSync::RemoveStandalone(ColliderState& c) {
    if (c.mode == ColliderState::Mode::Standalone) s_.world.removeCollisionObject(c.object.get());
    c.mode = ColliderState::Mode::Off;
}

void BulletSync::DropShape(BodyState& b) {
    if (b.inWorld) {
        s_.world.removeRigidBody(b.body.get());
        b.inWorld = false;
    }
    if (b.body) b.body->setCollisionShape(&s_.empty);
    b.compound.reset();
    for (ColliderState* c : b.children) c->inCompound = nullptr;
    b.children.clear();
}

// The collider's attached body, as GetComponentInParent would find it, without the casts.
BodyState* BulletSync::AttachedBody(const Transform* t) const {
    for (; t; t = t->parent())
        if (auto it = s_.bodyOf.find(t->gameObject()); it != s_.bodyOf.end()) return it->second;
    return nullptr;
}

void BulletSync::Sync() {
    if (!(s_.gravity == Physics::gravity)) {
        s_.gravity = Physics::gravity;
        s_.world.setGravity(Bt(s_.gravity));
    }
    // Which bodies are there, active, and whose object each collider moves with change only
    // with the scene's edits; between them the last sync's answers stand.
    std::uint64_t edits = SceneEdits::Count();
    if (edits != bodiesFoundAt_) {
        s_.bodyOf.clear();
        for (auto& b : s_.bodies) {
            GameObject* go = b->rb->gameObject();
            b->active = go && go->activeInHierarchy();
            if (go && !b->rb->destroyQueued()) s_.bodyOf.emplace(go, b.get());  // the first body wins
        }
        bodiesFoundAt_ = edits;
    }
    for (auto& b : s_.bodies) b->wanted.clear();
    for (auto& c : s_.colliders) SyncCollider(*c);
    for (auto& b : s_.bodies) SyncBody(*b);
    for (auto& c : s_.colliders) c->shapeChanged = false;
}

void BulletSync::SyncCollider(ColliderState& c) {
    Collider* col = c.collider;
    if (c.editsSeen != bodiesFoundAt_) {
        GameObject* go = col->gameObject();
        c.live = go && col->enabled() && go->activeInHierarchy();
        c.attached = c.live ? AttachedBody(go->transform()) : nullptr;
        c.editsSeen = bodiesFoundAt_;
    }
    if (!c.live) {
        RemoveStandalone(c);
        c.body = nullptr;
        c.placedIn = nullptr;
        return;
    }
    GameObject* go = col->gameObject();
    BodyState* body = c.attached;
    bool child = body && !col->isTrigger;
    c.poseKept = child && PlaceStands(c, *body);
    if (!c.poseKept) ReadPose(c);
    Collider::Shape s = col->WorldShape(c.worldScale);
    if (!c.btShape || !(s == c.shape)) {
        if (c.inCompound) DropShape(*c.inCompound);
        c.btShape = MakeShape(s);
        c.shape = s;
        c.shapeChanged = true;
    }
    int layer = LayerOf(go);
    if (child) {
        RemoveStandalone(c);
        c.mode = ColliderState::Mode::Child;
        c.body = body;
        c.trigger = false;
        c.layer = layer;
        body->wanted.push_back(&c);
        return;
    }
    c.placedIn = nullptr;
    Quaternion r = c.worldRot;
    Vector3 p = c.worldPos + r * s.offset;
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
        s_.world.addCollisionObject(c.object.get(), kGroup, kMask);
        c.mode = ColliderState::Mode::Standalone;
    } else if (!(p == c.pos) || !(r == c.rot)) {
        c.object->setWorldTransform(xf);
        s_.world.updateSingleAabb(c.object.get());
    }
    c.pos = p;
    c.rot = r;
}

// A child collider's place on its body stands while nothing from it up to the body's object
// moved, nothing above that object did, that object kept its own scale and no object came, went
// or changed parent: the body's own moves (the step's, or game code carrying it) leave it put.
bool BulletSync::PlaceStands(const ColliderState& c, const BodyState& b) const {
    const Transform* bt = b.rb->transform();
    return c.placedIn == &b && c.poseClock != 0 && c.placedEdits == SceneEdits::Count() &&
           bt->localScale() == c.placedScale && !c.collider->transform()->MovedSinceExcept(c.poseClock, bt);
}

// Most colliders stand still: their world pose is read again only once something above moved.
void BulletSync::ReadPose(ColliderState& c) {
    Transform* t = c.collider->transform();
    if (c.poseClock != 0 && !t->MovedSince(c.poseClock)) return;
    c.worldPos = t->position();
    c.worldRot = t->rotation();
    c.worldScale = t->lossyScale();
    c.poseClock = Transform::PoseClock();
}

void BulletSync::ReadPose(BodyState& b) {
    Transform* t = b.rb->transform();
    if (b.poseClock != 0 && !t->MovedSince(b.poseClock)) return;
    b.worldPos = t->position();
    b.worldRot = t->rotation();
    b.poseClock = Transform::PoseClock();
}

void BulletSync::SyncBody(BodyState& b) {
    Rigidbody* rb = b.rb;
    if (!b.active) {
        DropShape(b);
        return;
    }
    Transform* t = rb->transform();
    if (rb->hasMovePosition_) t->set_position(rb->movePosition_);
    if (rb->hasMoveRotation_) t->set_rotation(rb->moveRotation_);
    rb->hasMovePosition_ = rb->hasMoveRotation_ = false;
    ReadPose(b);
    Vector3 P = b.worldPos;
    Quaternion R = b.worldRot;

    bool rebuild = !b.created || b.wanted != b.children;
    Quaternion Rinv = R.Inverse();
    bool childMoved = false;
    for (ColliderState* c : b.wanted) {
        rebuild = rebuild || c->shapeChanged;
        Transform* ct = c->collider->transform();
        Vector3 p = c->shape.offset;
        Quaternion r;
        if (ct != t) {
            if (!c->poseKept) {
                ReadPose(*c);  // again: a MovePosition above has just moved it
                c->placedRot = Rinv * c->worldRot;
                c->placedAt = Rinv * (c->worldPos - P);
            }
            r = c->placedRot;
            p = c->placedAt + r * c->shape.offset;
        }
        c->placedIn = &b;
        c->placedScale = t->localScale();
        c->placedEdits = SceneEdits::Count();
        if (!(p == c->pos) || !(r == c->rot)) {
            c->pos = p;
            c->rot = r;
            childMoved = true;
        }
    }

    bool first = !b.created;
    bool readd = !b.inWorld;
    if (first) {
        btRigidBody::btRigidBodyConstructionInfo ci(1.f, nullptr, &s_.empty);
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
        b.body->setCollisionShape(b.compound ? static_cast<btCollisionShape*>(b.compound.get()) : &s_.empty);
        b.children = b.wanted;
    } else if (childMoved) {
        for (size_t i = 0; i < b.children.size(); ++i)
            b.compound->updateChildTransform(static_cast<int>(i),
                                             btTransform(Bt(b.children[i]->rot), Bt(b.children[i]->pos)), false);
        b.compound->recalculateLocalAabb();
    }

    bool kinematic = rb->isKinematic;
    float mass = std::max(rb->mass, 1e-7f);
    bool massSet = massDirty || kinematic != b.kinematic || mass != b.mass;
    if (massSet) {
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

    // Set again only when they or the mass changed: nothing else in Bullet touches them.
    RigidbodyConstraints cons = rb->constraints;
    if (massSet || static_cast<int>(cons) != b.constraints) {
        b.body->setLinearFactor(btVector3(HasFlag(cons, RigidbodyConstraints::FreezePositionX) ? 0.f : 1.f,
                                          HasFlag(cons, RigidbodyConstraints::FreezePositionY) ? 0.f : 1.f,
                                          HasFlag(cons, RigidbodyConstraints::FreezePositionZ) ? 0.f : 1.f));
        b.body->setAngularFactor(btVector3(HasFlag(cons, RigidbodyConstraints::FreezeRotationX) ? 0.f : 1.f,
                                           HasFlag(cons, RigidbodyConstraints::FreezeRotationY) ? 0.f : 1.f,
                                           HasFlag(cons, RigidbodyConstraints::FreezeRotationZ) ? 0.f : 1.f));
        b.constraints = static_cast<int>(cons);
    }
    if (massSet || rb->useGravity != b.useGravity || !(Physics::gravity == b.gravity)) {
        int bodyFlags = b.body->getFlags();
        b.body->setFlags(rb->useGravity ? bodyFlags & ~BT_DISABLE_WORLD_GRAVITY : bodyFlags | BT_DISABLE_WORLD_GRAVITY);
        b.body->setGravity(rb->useGravity ? Bt(Physics::gravity) : btVector3(0, 0, 0));
        b.useGravity = rb->useGravity;
        b.gravity = Physics::gravity;
    }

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
        if (b.inWorld) s_.world.removeRigidBody(b.body.get());
        s_.world.addRigidBody(b.body.get(), kGroup, kMask);
        b.inWorld = true;
    } else if (poseChanged) {
        // A kinematic body's box follows its pose alone: unmoved, the one it has stands.
        s_.world.updateSingleAabb(b.body.get());
    }
}

void BulletSync::ApplyForces(float dt) {
    for (auto& b : s_.bodies) {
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
    for (auto& b : s_.bodies) b->rb->pendingForce_ = {};
}

void BulletSync::ReadResults() {
    s_.aabbsStale = true;
    syncedBatch_ = 0;  // the step moved the bodies
    for (auto& b : s_.bodies) {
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
}

void BulletSync::KeepTreesBalanced() {
    // Bullet inserts objects into its trees one at a time, each beside the leaf nearest to it; a
    // scene's colliders added in their order along a road grow it into a long chain, which every
    // ray then walks from end to end. Its own incremental upkeep moves a few leaves per step and
    // does not undo that; a whole rebuild, when many have come or gone, does.
    for (int i = 0; i < 2; ++i) {
        btDbvt& tree = s_.broadphase.m_sets[i];
        int& built = builtLeaves_[i];
        if (std::abs(tree.m_leaves - built) < std::max(16, built / 4)) continue;
        tree.optimizeTopDown();
        built = tree.m_leaves;
    }
}

void BulletSync::SyncForQuery() {
    std::uint64_t batch = PhysicsQueryBatch::Current();
    if (batch != 0 && batch == syncedBatch_ && SceneEdits::Count() == syncedEdits_ && s_.gravity == Physics::gravity)
        return;
    Sync();
    KeepTreesBalanced();
    if (s_.aabbsStale) {
        s_.world.updateAabbs();
        s_.aabbsStale = false;
    }
    syncedBatch_ = batch;
    syncedEdits_ = SceneEdits::Count();
}

void BulletSync::WriteBack(BodyState& b) {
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
    ReadPose(b);
    b.pos = b.worldPos;
    b.rot = b.worldRot;
    Vector3 v = rb->Masked(Vec(body->getLinearVelocity()), true);
    Vector3 w = rb->Masked(Vec(body->getAngularVelocity()), false);
    body->setLinearVelocity(Bt(v));
    body->setAngularVelocity(Bt(w));
    rb->velocity_ = v;
    rb->angularVelocity_ = w;
    rb->sleeping_ = body->getActivationState() == ISLAND_SLEEPING;
}

void BulletSync::Refilter() {
    for (auto& c : s_.colliders)
        if (c->mode == ColliderState::Mode::Standalone) {
            s_.world.removeCollisionObject(c->object.get());
            s_.world.addCollisionObject(c->object.get(), kGroup, kMask);
        }
    for (auto& b : s_.bodies)
        if (b->inWorld) {
            s_.world.removeRigidBody(b->body.get());
            s_.world.addRigidBody(b->body.get(), kGroup, kMask);
        }
}

}  // namespace engine
