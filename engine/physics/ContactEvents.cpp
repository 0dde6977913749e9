/*
 * Turns the state Bullet is in after a step into enter, stay and exit callbacks on both sides of a
 * pair. Solid contacts come from the contact manifolds, while trigger overlaps are tested here
 * shape by shape among the broadphase's candidate pairs. DeliverStep compares the resulting
 * touches with pairs_, the set from the previous step, to choose the phase. ExitDestroyed and
 * ForgetPairsOf take pairs out of that set between steps, the first with callbacks and the second
 * silently.
 */
#include "engine/physics/ContactEvents.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// Resting contacts hover around zero separation; this keeps a settled body touching.
constexpr float kTouchDistance = 0.01f;

using PairKey = ContactEvents::PairKey;
using Pair = ContactEvents::Pair;

// The smaller id goes first, so ids 7 and 3 give {3, 7} in either order and a pair has one key.
PairKey KeyOf(const Collider* x, const Collider* y) {
    std::uint64_t i = x->GetInstanceID(), j = y->GetInstanceID();
    return i < j ? PairKey{i, j} : PairKey{j, i};
}

// The collider's own object comes first, then its body's object if that is a different one.
// Inactive objects are left out.
std::vector<GameObject*> Receivers(Collider* c, Rigidbody* rb) {
    std::vector<GameObject*> out;
    GameObject* go = c->gameObject();
    if (go->activeInHierarchy()) out.push_back(go);
    if (rb && rb->gameObject() != go && rb->gameObject()->activeInHierarchy())
        out.push_back(rb->gameObject());
    return out;
}

// One convex shape of a Bullet object where it is now.
struct Part {
    ColliderState* collider;
    btTransform pose;
};

// Splits an object into colliders with world poses. Anything not marked as a collider object is
// taken to be a body, whose children and compound must share the same order. The output vector is
// cleared, so callers can reuse it.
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

// A box is tested in its own space against its full half extents, surface included. For other
// shapes the point is treated as a ball of radius 0, whose signed distance is negative inside.
bool CentreInside(const btConvexShape* shape, const btTransform& pose, const btVector3& point) {
    btVector3 local = pose.invXform(point);
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        return std::fabs(local.x()) <= half.x() && std::fabs(local.y()) <= half.y() && std::fabs(local.z()) <= half.z();
    }
    btGjkEpaSolver2::sResults r;
    return btGjkEpaSolver2::SignedDistance(point, 0, shape, pose, r) < 0;
}

bool Overlaps(const Part& a, const Part& b) {
    // The casts rely on MakeShape building only boxes, spheres and capsules, which are all convex.
    auto* sa = static_cast<const btConvexShape*>(a.collider->btShape.get());
    auto* sb = static_cast<const btConvexShape*>(b.collider->btShape.get());
    btGjkEpaSolver2::sResults r;
    // The distance is between the shapes' cores; each shape's margin wraps its core.
    bool touching = btGjkEpaSolver2::Distance(sa, a.pose, sb, b.pose, b.pose.getOrigin() - a.pose.getOrigin(), r)
                        ? r.distance <= sa->getMargin() + sb->getMargin()
                        : r.status == btGjkEpaSolver2::sResults::Penetrating;
    // GJK misjudges shapes of very different sizes (a bus deep inside a streaming volume
    // kilometres long) now and then: one shape's centre inside the other settles it.
    return touching || CentreInside(sa, a.pose, b.pose.getOrigin()) || CentreInside(sb, b.pose, a.pose.getOrigin());
}

struct Touch {
    ColliderState* a = nullptr;  // the lower instance id
    ColliderState* b = nullptr;
    bool trigger = false;
    std::vector<ContactPoint> points;  // seen from a
};

// Gathers touches keyed by collider pair, so contact points from different manifolds merge into
// one entry. The map is sorted by instance id, which makes the callback order independent of
// Bullet's.
std::map<PairKey, Touch> CollectTouches(PhysicsState& s_) {
    std::map<PairKey, Touch> now;
    int count = s_.dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = s_.dispatcher.getManifoldByIndexInternal(i);
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            ColliderState* c0 = Resolve(m->getBody0(), pt.m_index0);
            ColliderState* c1 = Resolve(m->getBody1(), pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            // Manifolds can keep points that are slightly apart, so distant ones are dropped.
            // Layers are checked per collider because one compound can mix them.
            if (pt.getDistance() > kTouchDistance || !LayersCollide(c0->layer, c1->layer)) continue;
            PairKey key = KeyOf(c0->collider, c1->collider);
            bool zeroFirst = c0->collider->GetInstanceID() == key.a;
            Touch& touch = now[key];
            touch.a = zeroFirst ? c0 : c1;
            touch.b = zeroFirst ? c1 : c0;
            ContactPoint cp;
            cp.point = Vec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            // Bullet's normal points from its second object to its first. It is flipped when the
            // lower id is the second, so that it always points towards touch.a.
            cp.normal = Vec(zeroFirst ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB);
            cp.separation = pt.getDistance();
            cp.thisCollider = touch.a->collider;
            cp.otherCollider = touch.b->collider;
            touch.points.push_back(cp);
        }
    }
    std::vector<Part> parts0, parts1;
    btBroadphasePairArray& candidates = s_.world.getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < candidates.size(); ++i) {
        auto* o0 = static_cast<const btCollisionObject*>(candidates[i].m_pProxy0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(candidates[i].m_pProxy1->m_clientObject);
        // Candidates only have overlapping bounding boxes, so each pair of parts still needs the
        // exact test below. One trigger among the two objects is enough.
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

// Prefers the body found by the last sync and searches the hierarchy only if there is none.
Rigidbody* BodyOf(Collider* c) {
    ColliderState* s = PhysicsState::Of(c);
    return s && s->body ? s->body->rb : c->attachedRigidbody();
}

// A collider without a body counts as standing still.
Vector3 StepVelocity(const ColliderState* c) { return c && c->body ? c->body->stepVelocity : Vector3{}; }

enum class Phase { Enter, Stay, Exit };

// Calls every MonoBehaviour on the receiving objects through World::Guard. The collision pointer
// is read only for solid contacts, so triggers may pass null.
void Send(Collider* self, Collider* other, bool trigger, Phase phase, const Collision* collision, bool skipDoomed) {
    for (GameObject* go : Receivers(self, BodyOf(self))) {
        // Set while exits for destroyed colliders are sent, so that objects about to go are not
        // called.
        if (skipDoomed && go->transform()->destroyPending()) continue;
        for (MonoBehaviour* mb : go->GetComponents<MonoBehaviour>()) {
            // Checked before each component, because the previous callback may have deactivated
            // the object.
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

Collision CollisionWith(Collider* other, Vector3 relativeVelocity) {
    Collision c;
    c.collider = other;
    c.rigidbody = BodyOf(other);
    c.gameObject = other->gameObject();
    c.transform = other->transform();
    c.relativeVelocity = relativeVelocity;
    return c;
}

// Tells both sides (or the ones still staying) of a pair.
void SendPair(Collider* a, Collider* b, bool trigger, Phase phase, const std::vector<ContactPoint>* points,
              Vector3 va, Vector3 vb, bool toA, bool toB, bool skipDoomed) {
    // Trigger callbacks receive just the other collider, so velocities and points go unused here.
    if (trigger) {
        if (toA) Send(a, b, true, phase, nullptr, skipDoomed);
        if (toB) Send(b, a, true, phase, nullptr, skipDoomed);
        return;
    }
    if (toA) {
        // Velocity is seen from the receiver: if a moves at 3 along X into a resting b, a is told
        // -3 and b is told 3.
        Collision ca = CollisionWith(b, vb - va);
        if (points) ca.contacts = *points;
        Send(a, b, false, phase, &ca, skipDoomed);
    }
    if (toB) {
        Collision cb = CollisionWith(a, va - vb);
        if (points)
            for (ContactPoint p : *points) {
                // The points are stored as seen from a, so b gets mirrored copies; p is a copy and
                // the originals stay intact.
                p.normal = -p.normal;
                std::swap(p.thisCollider, p.otherCollider);
                cb.contacts.push_back(p);
            }
        Send(b, a, false, phase, &cb, skipDoomed);
    }
}

}  // namespace

ContactEvents::ContactEvents(PhysicsState& state) : s_(state) {}

// Works out all phases before the first callback, then sends exits ahead of enters and stays. A
// pair that switches between solid and trigger counts as ended and as new, so it gets both an exit
// and an enter.
void ContactEvents::DeliverStep() {
    std::map<PairKey, Touch> now = CollectTouches(s_);
    std::vector<Pair> ended;
    for (auto& [key, pair] : pairs_) {
        auto it = now.find(key);
        if (it == now.end() || it->second.trigger != pair.trigger) ended.push_back(pair);
    }
    std::vector<std::pair<const Touch*, Phase>> current;
    std::map<PairKey, Pair> next;
    for (auto& [key, touch] : now) {
        auto it = pairs_.find(key);
        bool stays = it != pairs_.end() && it->second.trigger == touch.trigger;
        current.push_back({&touch, stays ? Phase::Stay : Phase::Enter});
        next[key] = Pair{touch.a->collider, touch.b->collider, touch.trigger};
    }
    // Replaced before any callback runs, so a callback that removes pairs changes the new set and
    // its work is not overwritten.
    pairs_ = std::move(next);
    for (const Pair& p : ended) {
        Collider* a = p.a.get();
        Collider* b = p.b.get();
        // If either collider is gone, there is nobody left to name in the exit.
        if (!a || !b) continue;
        ColliderState* sa = PhysicsState::Of(a);
        ColliderState* sb = PhysicsState::Of(b);
        SendPair(a, b, p.trigger, Phase::Exit, nullptr, StepVelocity(sa), StepVelocity(sb), true, true, false);
    }
    for (auto& [touch, phase] : current)
        SendPair(touch->a->collider, touch->b->collider, touch->trigger, phase, &touch->points,
                 StepVelocity(touch->a), StepVelocity(touch->b), true, true, false);
}

// Sends exits for pairs that lose a collider to destruction, to the surviving side only. If both
// sides are going, the pair is dropped without a call.
void ContactEvents::ExitDestroyed() {
    std::vector<std::pair<Pair, std::pair<bool, bool>>> ended;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        Collider* a = it->second.a.get();
        Collider* b = it->second.b.get();
        bool da = !a || a->destroyPending();
        bool db = !b || b->destroyPending();
        if (!da && !db) {
            ++it;
            continue;
        }
        // Pairs are collected and erased first and the callbacks run afterwards, so user code
        // cannot disturb this iteration over pairs_.
        ended.push_back({it->second, {!da, !db}});
        it = pairs_.erase(it);
    }
    for (auto& [p, survivors] : ended) {
        Collider* a = p.a.get();
        Collider* b = p.b.get();
        if (!a || !b) continue;
        SendPair(a, b, p.trigger, Phase::Exit, nullptr, StepVelocity(PhysicsState::Of(a)),
                 StepVelocity(PhysicsState::Of(b)), survivors.first, survivors.second, true);
    }
}

// The collider may be on either side of a key, so both ids are compared. No exit is sent.
void ContactEvents::ForgetPairsOf(const Collider* c) {
    std::uint64_t id = c->GetInstanceID();
    for (auto it = pairs_.begin(); it != pairs_.end();)
        it = (it->first.a == id || it->first.b == id) ? pairs_.erase(it) : std::next(it);
}

}  // namespace engine
