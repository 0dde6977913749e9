#include "engine/physics/PhysicsWorld.h"

#include "engine/core/SceneEdits.h"

#include "engine/core/MainLoop.h"
#include "engine/physics/BulletSync.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactEvents.h"
#include "engine/physics/PhysicsQueries.h"
#include "engine/physics/PhysicsState.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {
// Never freed at exit: components destroyed during static teardown still look it up.
PhysicsWorld* g_world = nullptr;
bool g_hooked = false;
}  // namespace

struct PhysicsWorld::Impl {
    PhysicsState state;
    BulletSync sync{state};
    ContactEvents events{state};
    PhysicsQueries queries{state, sync};

    void Step(float dt) {
        sync.Sync();
        sync.KeepTreesBalanced();
        sync.ApplyForces(dt);
        state.world.stepSimulation(dt, 0, dt);
        // The step moves objects that stood still a while into the tree of standing ones.
        sync.KeepTreesBalanced();
        sync.ReadResults();
        events.DeliverStep();
    }
};

void PhysicsWorld::Hook() {
    if (g_hooked) return;
    g_hooked = true;
    MainLoop::AddHook(LoopStage::FixedStep, "physics", MainLoop::kPhysicsOrder, [](float dt) {
        if (g_world) g_world->Step(dt);
    });
    MainLoop::AddHook(LoopStage::EndOfFrame, "physics exits", 0, [](float) {
        if (g_world) g_world->ExitDestroyed();
    });
    MainLoop::AddResetHook("physics", [] { Teardown(); });
}

void PhysicsWorld::Teardown() {
    delete g_world;
    g_world = nullptr;
    PhysicsSettings::Current() = PhysicsSettings::Defaults();
    Physics::gravity = Vector3{0.f, -9.81f, 0.f};
    Physics::queriesHitTriggers = true;
}

PhysicsWorld& PhysicsWorld::Get() {
    if (!g_world) {
        Hook();
        g_world = new PhysicsWorld();
    }
    return *g_world;
}

PhysicsWorld* PhysicsWorld::Existing() { return g_world; }

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Add(Collider* c) {
    SceneEdits::Note();
    auto s = std::make_unique<ColliderState>();
    s->collider = c;
    s->slot = impl_->state.colliders.size();
    c->physicsState_ = s.get();
    impl_->state.colliders.push_back(std::move(s));
}

void PhysicsWorld::Remove(Collider* c) {
    SceneEdits::Note();
    ColliderState* s = c->physicsState_;
    if (!s) return;
    impl_->sync.RemoveStandalone(*s);
    if (s->inCompound) impl_->sync.DropShape(*s->inCompound);
    impl_->events.ForgetPairsOf(c);
    c->physicsState_ = nullptr;
    auto& v = impl_->state.colliders;
    size_t slot = s->slot;
    v[slot] = std::move(v.back());
    v[slot]->slot = slot;
    v.pop_back();
}

void PhysicsWorld::Add(Rigidbody* rb) {
    SceneEdits::Note();
    auto s = std::make_unique<BodyState>();
    s->rb = rb;
    s->slot = impl_->state.bodies.size();
    rb->physicsState_ = s.get();
    impl_->state.bodies.push_back(std::move(s));
}

void PhysicsWorld::Remove(Rigidbody* rb) {
    SceneEdits::Note();
    BodyState* s = rb->physicsState_;
    if (!s) return;
    impl_->sync.DropShape(*s);
    for (auto& c : impl_->state.colliders) {
        if (c->placedIn == s) c->placedIn = nullptr;
        if (c->body != s) continue;
        impl_->sync.RemoveStandalone(*c);
        c->mode = ColliderState::Mode::Off;
        c->body = nullptr;
    }
    rb->physicsState_ = nullptr;
    auto& v = impl_->state.bodies;
    size_t slot = s->slot;
    v[slot] = std::move(v.back());
    v[slot]->slot = slot;
    v.pop_back();
}

void PhysicsWorld::Step(float dt) { impl_->Step(dt); }
void PhysicsWorld::LayerMatrixChanged() { impl_->sync.Refilter(); }
void PhysicsWorld::ExitDestroyed() { impl_->events.ExitDestroyed(); }

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                           bool triggers) {
    auto hits = impl_->queries.Ray(origin, direction, maxDistance, layerMask, triggers, false);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                                 bool triggers) {
    return impl_->queries.Ray(origin, direction, maxDistance, layerMask, triggers, true);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius, int layerMask, bool triggers) {
    return impl_->queries.Overlap(center, radius, layerMask, triggers);
}

btDiscreteDynamicsWorld* PhysicsWorld::bulletWorld() { return &impl_->state.world; }

btRigidBody* PhysicsWorld::BulletBodyOf(Rigidbody* rb) {
    if (!rb) return nullptr;
    if (!rb->physicsState_ || !rb->physicsState_->created) impl_->sync.Sync();
    BodyState* s = rb->physicsState_;
    return s && s->created ? s->body.get() : nullptr;
}

}  // namespace engine
