#include "engine/physics/ExactRayTest.h"

#include <algorithm>

namespace engine {

namespace {

// Where the ray from `from` to `to` (in the box's space) enters the box, as a fraction of the
// way, with the face's normal. Outcome: 0 miss, 1 hit, -1 the ray starts inside.
int SlabTest(const btVector3& half, const btVector3& from, const btVector3& to, btScalar& fraction,
             btVector3& normal) {
    btVector3 d = to - from;
    btScalar enter = 0.f, leave = 1.f;
    int axis = -1;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        if (from[i] < -half[i] || from[i] > half[i]) inside = false;
        if (d[i] == 0.f) {
            if (from[i] < -half[i] || from[i] > half[i]) return 0;
            continue;
        }
        btScalar inv = 1.f / d[i];
        btScalar t0 = (-half[i] - from[i]) * inv, t1 = (half[i] - from[i]) * inv;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            axis = i;
        }
        leave = std::min(leave, t1);
        if (enter > leave) return 0;
    }
    if (inside) return -1;
    if (axis < 0) return 0;
    fraction = enter;
    normal.setZero();
    normal[axis] = d[axis] > 0.f ? -1.f : 1.f;
    return 1;
}

struct ExactRayCallback : btBroadphaseRayCallback {
    btVector3 from, to;
    btTransform fromXf, toXf;
    btCollisionWorld::RayResultCallback& result;

    ExactRayCallback(const btVector3& a, const btVector3& b, btCollisionWorld::RayResultCallback& cb)
        : from(a), to(b), result(cb) {
        fromXf.setIdentity();
        fromXf.setOrigin(a);
        toXf.setIdentity();
        toXf.setOrigin(b);
        // As Bullet's own ray callback sets up the broadphase walk.
        btVector3 dir = (b - a).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0.f ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0;
        }
        m_lambda_max = dir.dot(b - a);
    }

    // The box at `xf`; false when Bullet must decide (the ray starts inside).
    bool Box(const btCollisionObject* o, const btBoxShape* box, const btTransform& xf, int child) {
        btTransform inv = xf.inverse();
        btScalar fraction;
        btVector3 normal;
        int outcome = SlabTest(box->getHalfExtentsWithMargin(), inv * from, inv * to, fraction, normal);
        if (outcome < 0) return false;
        if (outcome == 0 || fraction >= result.m_closestHitFraction) return true;
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = -1;
        info.m_triangleIndex = child;
        btCollisionWorld::LocalRayResult r(o, child >= 0 ? &info : nullptr, xf.getBasis() * normal, fraction);
        result.addSingleResult(r, true);
        return true;
    }

    bool Exact(const btCollisionObject* o) {
        const btCollisionShape* shape = o->getCollisionShape();
        const btTransform& xf = o->getWorldTransform();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) return Box(o, static_cast<const btBoxShape*>(shape), xf, -1);
        if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
        auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            if (compound->getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            btTransform childXf = xf * compound->getChildTransform(i);
            btTransform inv = childXf.inverse();
            btVector3 f = inv * from;
            const btVector3& half = static_cast<const btBoxShape*>(compound->getChildShape(i))->getHalfExtentsWithMargin();
            if (f.x() >= -half.x() && f.x() <= half.x() && f.y() >= -half.y() && f.y() <= half.y() &&
                f.z() >= -half.z() && f.z() <= half.z())
                return false;  // starts inside a child: all of it to Bullet, before anything is reported
        }
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            Box(o, static_cast<const btBoxShape*>(compound->getChildShape(i)), xf * compound->getChildTransform(i), i);
        return true;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (result.m_closestHitFraction == 0.f) return false;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!result.needsCollision(o->getBroadphaseHandle())) return true;
        if (!Exact(o))
            btCollisionWorld::rayTestSingle(fromXf, toXf, o, o->getCollisionShape(), o->getWorldTransform(), result);
        return true;
    }
};

}  // namespace

void ExactRayTest(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                  btCollisionWorld::RayResultCallback& callback) {
    ExactRayCallback cb(from, to, callback);
    world.getBroadphase()->rayTest(from, to, cb);
}

}  // namespace engine
