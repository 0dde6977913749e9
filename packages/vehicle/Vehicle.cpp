#include "packages/vehicle/Vehicle.h"

#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "packages/vehicle/VehicleManager.h"

namespace vehicle {

namespace {

constexpr float kMsToKmh = 3.6f;
// Below this the vehicle counts as standing, so the brake pedal may engage reverse.
constexpr float kStandstillKmh = 1.f;

// Wheel rays see solid ground only: not the vehicle's own body, not trigger volumes.
class WheelRaycaster : public btVehicleRaycaster {
public:
    WheelRaycaster(btDiscreteDynamicsWorld* world, const btCollisionObject* self) : world_(world), self_(self) {}

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Closest : btCollisionWorld::ClosestRayResultCallback {
            const btCollisionObject* self;
            Closest(const btVector3& a, const btVector3& b, const btCollisionObject* s)
                : ClosestRayResultCallback(a, b), self(s) {}
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                if (o == self || !o->hasContactResponse()) return false;
                return ClosestRayResultCallback::needsCollision(proxy);
            }
        } cb(from, to, self_);
        // The default sub-simplex cast strays by decimetres on a large ground box.
        cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        world_->rayTest(from, to, cb);
        if (!cb.hasHit()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        // The wheel needs a body to push against; static ground is Bullet's fixed body.
        if (auto* body = btRigidBody::upcast(const_cast<btCollisionObject*>(cb.m_collisionObject))) return body;
        return &btTypedConstraint::getFixedBody();
    }

private:
    btDiscreteDynamicsWorld* world_;
    const btCollisionObject* self_;
};

btVector3 Bt(engine::Vector3 v) { return {v.x, v.y, v.z}; }
engine::Vector3 Vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

}  // namespace

struct Vehicle::Physics {
    engine::PhysicsWorld* owner = nullptr;
    btDiscreteDynamicsWorld* world = nullptr;
    btRigidBody* chassis = nullptr;
    std::unique_ptr<WheelRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> car;
    bool added = false;
};

Vehicle::Vehicle() { VehicleManager::Hook(); }
Vehicle::~Vehicle() { DropPhysics(); }

void Vehicle::Awake() {
    engineRunning_ = runEngineAtAwake;
    if (fuelTank < 0.f) fuelTank = fuelTankCapacity;
}

void Vehicle::OnEnable() {
    if (registerAsPlayerVehicle) VehicleManager::RegisterPlayerVehicle(this);
    if (physics_ && physics_->car && !physics_->added && engine::PhysicsWorld::Existing() == physics_->owner) {
        physics_->world->addAction(physics_->car.get());
        physics_->added = true;
    }
}

void Vehicle::OnDisable() {
    if (physics_ && physics_->added && engine::PhysicsWorld::Existing() == physics_->owner) {
        physics_->world->removeAction(physics_->car.get());
        physics_->added = false;
    }
    // Let go of everything: a disabled vehicle must not roll on with its last inputs.
    inputs = {};
}

void Vehicle::OnDestroy() {
    DropPhysics();
    if (VehicleManager::activePlayerVehicle() == this) VehicleManager::DeRegisterPlayerVehicle();
}

void Vehicle::Start() {
    if (UsesWheels()) BuildPhysics();
}

void Vehicle::StartEngine() { engineRunning_ = true; }
void Vehicle::KillEngine() { engineRunning_ = false; }
void Vehicle::KillOrStartEngine() { engineRunning_ = !engineRunning_; }

float Vehicle::currentMaxSteerAngle() const {
    // Less lock at speed, as a driver turns less on a fast road.
    float share = engine::Mathf::Clamp01(std::fabs(forwardSpeed_) / std::max(maximumSpeed, 1.f));
    return maxSteerAngle * (1.f - 0.6f * share);
}

float Vehicle::wheelBase() const {
    if (wheels.empty()) return 0.f;
    float lo = wheels.front().connection.z, hi = lo;
    for (const WheelSetup& w : wheels) {
        lo = std::min(lo, w.connection.z);
        hi = std::max(hi, w.connection.z);
    }
    return hi - lo;
}

engine::Rigidbody* Vehicle::Rigid() const { return GetComponent<engine::Rigidbody>(); }

void Vehicle::BuildPhysics() {
    DropPhysics();
    engine::Rigidbody* rb = Rigid();
    if (!rb) rb = gameObject()->AddComponent<engine::Rigidbody>();
    engine::PhysicsWorld& pw = engine::PhysicsWorld::Get();
    btRigidBody* chassis = pw.BulletBodyOf(rb);
    if (!chassis) return;
    auto p = std::make_unique<Physics>();
    p->owner = &pw;
    p->world = pw.bulletWorld();
    p->chassis = chassis;
    p->raycaster = std::make_unique<WheelRaycaster>(p->world, chassis);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = suspensionStiffness;
    tuning.m_suspensionCompression = suspensionCompression;
    tuning.m_suspensionDamping = suspensionDamping;
    tuning.m_frictionSlip = frictionSlip;
    // Bullet scales the spring by the body's mass; the cap must let it carry a bus.
    tuning.m_maxSuspensionForce = std::max(rb->mass, 1.f) * 50.f;
    p->car = std::make_unique<btRaycastVehicle>(tuning, chassis, p->raycaster.get());
    p->car->setCoordinateSystem(0, 1, 2);  // right X, up Y, forward Z
    for (const WheelSetup& w : wheels) {
        btWheelInfo& info = p->car->addWheel(Bt(w.connection), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                             w.suspensionRestLength, w.radius, tuning, w.steer);
        info.m_rollInfluence = rollInfluence;
        info.m_wheelsDampingRelaxation = suspensionDamping;
        info.m_wheelsDampingCompression = suspensionCompression;
    }
    chassis->setActivationState(DISABLE_DEACTIVATION);
    wheelStates_.assign(wheels.size(), {});
    physics_ = std::move(p);
    if (isActiveAndEnabled()) {
        physics_->world->addAction(physics_->car.get());
        physics_->added = true;
    }
}

void Vehicle::DropPhysics() {
    if (!physics_) return;
    // A world that was torn down and made anew no longer holds the action.
    if (physics_->added && engine::PhysicsWorld::Existing() == physics_->owner)
        physics_->world->removeAction(physics_->car.get());
    physics_.reset();
}

void Vehicle::SetSpeeds(float forwardKmh, float speedKmh) {
    forwardSpeed_ = forwardKmh;
    speed_ = speedKmh;
}

void Vehicle::SetReversing(bool value) {
    if (value == reversing_) return;
    reversing_ = value;
    onReversing.Invoke(value);
}

void Vehicle::FixedUpdate() {
    float dt = engine::Time::fixedDeltaTime;
    VehicleInputs in;
    if (canControl) {
        in = inputs;
        in.throttle = engine::Mathf::Clamp01(in.throttle);
        in.brake = engine::Mathf::Clamp01(in.brake);
        in.steer = engine::Mathf::Clamp(in.steer, -1.f, 1.f);
        in.handbrake = engine::Mathf::Clamp01(in.handbrake);
    } else {
        // Locked: the driver's hands are off and the bus is held where it stands.
        in.brake = 1.f;
    }

    // The brake pedal held at a standstill selects reverse; the gas pedal selects forward again.
    if (canControl) {
        if (in.throttle > 0.05f) {
            reverseGear_ = false;
        } else if (in.brake > 0.05f && forwardSpeed_ < kStandstillKmh && !reverseGear_) {
            reverseGear_ = true;
        }
        if (reverseGear_) std::swap(in.throttle, in.brake);
    }

    bool powered = engineRunning_ && (fuelTank > 0.f || !useFuelConsumption);
    if (engineRunning_ && useFuelConsumption) {
        fuelTank = std::max(0.f, fuelTank - fuelConsumptionRate * (0.1f + 0.9f * in.throttle) * dt);
    }
    if (!powered) in.throttle = 0.f;
    applied_ = in;
    if (reverseGear_) std::swap(applied_.throttle, applied_.brake);  // as the driver pressed them
    Simulate(in, dt);
    SetReversing(forwardSpeed_ < -kStandstillKmh * 0.5f);
}

void Vehicle::Simulate(const VehicleInputs& in, float dt) {
    if (!physics_ || engine::PhysicsWorld::Existing() != physics_->owner) {
        // The world was rebuilt (a new run in the same process): build again on the new one.
        if (physics_ || UsesWheels()) BuildPhysics();
        if (!physics_) return;
    }
    btRaycastVehicle& car = *physics_->car;
    btRigidBody& body = *physics_->chassis;
    // A body made kinematic and dynamic again (lifted, carried) comes back able to sleep; a
    // sleeping chassis would ignore its engine, so it is kept awake as it was built.
    if (body.getActivationState() != DISABLE_DEACTIVATION) body.forceActivationState(DISABLE_DEACTIVATION);

    const btMatrix3x3& basis = body.getWorldTransform().getBasis();
    btVector3 v = body.getLinearVelocity();
    float fwdKmh = v.dot(basis.getColumn(2)) * kMsToKmh;
    float sideKmh = v.dot(basis.getColumn(0)) * kMsToKmh;
    // Along the body's floor only: the wheels' push against gravity shows up as a small upward
    // velocity after every step and is no speed a driver sees.
    SetSpeeds(fwdKmh, std::sqrt(fwdKmh * fwdKmh + sideKmh * sideKmh));

    int driven = 0;
    for (const WheelSetup& w : wheels) driven += w.drive ? 1 : 0;
    int n = std::max<int>(1, static_cast<int>(wheels.size()));

    float direction = reverseGear_ ? -1.f : 1.f;
    float limit = reverseGear_ ? maximumReverseSpeed : maximumSpeed;
    float engineForce = in.throttle * maxEngineForce;
    if (std::fabs(fwdKmh) >= limit && fwdKmh * direction > 0.f) engineForce = 0.f;

    // Bullet's brake is the most impulse a wheel may take in one step.
    float brake = (in.brake * maxBrakeForce + (in.throttle <= 0.f ? rollingResistance : 0.f)) * dt / n;

    steerApplied_ = engine::Mathf::MoveTowards(steerApplied_, in.steer, steerSpeed * dt);
    float steerRad = steerApplied_ * currentMaxSteerAngle() * engine::Mathf::Deg2Rad;

    for (int i = 0; i < static_cast<int>(wheels.size()); ++i) {
        const WheelSetup& w = wheels[i];
        car.applyEngineForce(w.drive && driven > 0 ? direction * engineForce / driven : 0.f, i);
        float b = brake;
        if (w.handbrake) b += in.handbrake * handbrakeForce * dt / n;
        car.setBrake(b, i);
        car.setSteeringValue(w.steer ? steerRad : 0.f, i);
        const btWheelInfo& info = car.getWheelInfo(i);
        WheelState& s = wheelStates_[i];
        s.grounded = info.m_raycastInfo.m_isInContact;
        s.steerDegrees = info.m_steering * engine::Mathf::Rad2Deg;
        s.spinDegrees = std::fmod(info.m_rotation * engine::Mathf::Rad2Deg, 360.f);
        s.suspensionLength = info.m_raycastInfo.m_suspensionLength;
        s.contactPoint = Vec(info.m_raycastInfo.m_contactPointWS);
    }
}

}  // namespace vehicle
