#pragma once
// A body moved by the physics world. Dynamic bodies write their pose back to the transform after
// each physics step; kinematic ones follow their transform (or MovePosition/MoveRotation) and push
// dynamic ones aside. The colliders on its object and children, unless they have a body of their
// own, are its shape.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

struct BodyState;

enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<int>(a) & static_cast<int>(RigidbodyConstraints::FreezeAll));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

// Kept as state: there is no rendering between physics steps to smooth.
enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass = 1.f;
    float drag = 0.f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;

    Vector3 velocity() const { return velocity_; }
    void set_velocity(Vector3 v);
    Vector3 angularVelocity() const { return angularVelocity_; }  // radians per second
    void set_angularVelocity(Vector3 w);
    Vector3 position() const;
    Quaternion rotation() const;

    // Force and Acceleration act over the next physics step; Impulse and VelocityChange at once.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    // Kinematic bodies travel there during the next step; dynamic ones are placed there.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);
    void Sleep();
    void WakeUp();
    bool IsSleeping() const { return sleeping_; }

private:
    friend class PhysicsWorld;
    friend class PhysicsState;
    friend class BulletSync;
    friend class ContactEvents;
    Vector3 Masked(Vector3 v, bool linear) const;

    BodyState* physicsState_ = nullptr;
    Vector3 velocity_;
    Vector3 angularVelocity_;
    bool velocityDirty_ = false;
    Vector3 pendingForce_;
    bool hasMovePosition_ = false;
    Vector3 movePosition_;
    bool hasMoveRotation_ = false;
    Quaternion moveRotation_;
    bool sleeping_ = false;
    bool sleepRequested_ = false;
    bool wakeRequested_ = false;
};

}  // namespace engine
