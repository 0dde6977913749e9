#include "engine/physics/PhysicsQueries.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/physics/ExactRayTest.h"

namespace engine {

namespace {

// Rays are clipped to this length so the hit fraction keeps centimetre precision.
constexpr float kMaxRayLength = 1e5f;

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

}  // namespace

PhysicsQueries::PhysicsQueries(PhysicsState& state, BulletSync& sync) : s_(state), sync_(sync) {}

std::vector<RaycastHit> PhysicsQueries::Ray(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                            bool triggers, bool all) {
    QueryFilter f{layerMask, triggers};
    Vector3 dir = direction.normalized();
    if (dir.sqrMagnitude() == 0.f || !(maxDistance > 0.f)) return {};
    sync_.SyncForQuery();
    float length = std::min(maxDistance, kMaxRayLength);
    RayHits cb(f, all);
    ExactRayTest(s_.world, Bt(origin), Bt(origin + dir * length), cb);
    std::sort(cb.hits.begin(), cb.hits.end(), [](const auto& x, const auto& y) { return x.fraction < y.fraction; });
    std::vector<RaycastHit> out;
    for (const auto& h : cb.hits) out.push_back(MakeHit(h, origin, dir, length));
    return out;
}

std::vector<Collider*> PhysicsQueries::Overlap(Vector3 center, float radius, int layerMask, bool triggers) {
    QueryFilter f{layerMask, triggers};
    if (!(radius >= 0.f)) return {};
    sync_.SyncForQuery();
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
    OverlapHits cb(f, &probe);
    s_.world.contactTest(&probe, cb);
    std::vector<Collider*> out;
    for (ColliderState* c : cb.found) out.push_back(c->collider);
    return out;
}

}  // namespace engine
