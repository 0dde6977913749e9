#include "packages/traffic/TrafficCar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "packages/traffic/LaneGraph.h"
#include "packages/vehicle/Vehicle.h"

namespace traffic {

namespace {

constexpr float kKmhToMs = 1.f / 3.6f;
constexpr float kStandingMs = 0.3f;
// How far back and ahead of its last place a car is looked for on its lane.
constexpr float kSearchBack = 3.f;
constexpr float kSearchWindow = 40.f;
// How far above and below a lane point the ground is looked for when a car is set on it.
constexpr float kGroundProbe = 1.5f;
// The coarse run's pedals: about what the car's engine and brakes give it, m/s².
constexpr float kCoarseAcceleration = 2.5f;
constexpr float kCoarseBraking = 7.f;

}  // namespace

void TrafficCar::Awake() {
    for (engine::Transform* child : transform()->children())
        if (child->gameObject()->name == "NightLights") lights_ = child->gameObject();
}

void TrafficCar::Update() {
    if (engine::GameObject* l = lights_.get(); l && l->activeSelf() != nightLight) l->SetActive(nightLight);
}

bool TrafficCar::lightsShown() const {
    engine::GameObject* l = lights_.get();
    return l && l->activeSelf();
}

vehicle::Vehicle* TrafficCar::vehicle() const {
    // Asked several times per car and step; looking it up among the components is what costs.
    if (vehicle::Vehicle* v = vehicle_.get(); v && v->gameObject() == gameObject()) return v;
    vehicle::Vehicle* v = GetComponent<vehicle::Vehicle>();
    vehicle_ = v;
    return v;
}

void TrafficCar::Place(const LaneGraph& graph, int laneIndex, float meters) {
    lane_ = laneIndex;
    meters_ = meters;
    airborne_ = 0.f;
    coarseSpeed_ = 0.f;
    lookNow_ = true;
    engine::Vector3 at = graph.PointAt(laneIndex, meters), ahead = graph.PointAt(laneIndex, meters + 2.f);
    float yaw = std::atan2(ahead.x - at.x, ahead.z - at.z) * engine::Mathf::Rad2Deg;
    if (coarse_) {
        CoarsePose(graph);
    } else {
        transform()->set_position({at.x, at.y + 0.6f, at.z});
        transform()->set_rotation(engine::Quaternion::Euler(0.f, yaw, 0.f));
        if (engine::Rigidbody* rb = GetComponent<engine::Rigidbody>()) {
            rb->set_velocity({});
            rb->set_angularVelocity({});
        }
    }
    Pedals(0.f, 0.f, 1.f);
}

void TrafficCar::SetDriving(bool on) {
    driving_ = on;
    if (!on) Pedals(0.f, 0.f, 1.f);
}

void TrafficCar::Pedals(float throttle, float brake, float handbrake) {
    if (vehicle::Vehicle* v = vehicle()) {
        v->inputs.throttle = throttle;
        v->inputs.brake = brake;
        v->inputs.handbrake = handbrake;
    }
}

float TrafficCar::ObstacleGap() const {
    engine::Quaternion rot = transform()->rotation();
    engine::Vector3 fwd = rot * engine::Vector3{0.f, 0.f, 1.f};
    // From just past the nose, so the car's own body is not seen.
    engine::Vector3 from = transform()->position() + rot * engine::Vector3{0.f, 0.6f, length * 0.5f + 0.1f};
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(from, fwd, hit, lookRange, obstacleLayers, engine::QueryTriggerInteraction::Ignore))
        return hit.distance;
    return 1e9f;
}

float TrafficCar::laneSpeed() const {
    if (coarse_ || fresh_) return coarseSpeed_;
    vehicle::Vehicle* v = vehicle();
    return v ? v->forwardSpeed() * kKmhToMs : 0.f;
}

float TrafficCar::TargetSpeed(const LaneGraph& graph, float aheadGap, float aheadSpeed, float obstacleGap) const {
    float half = length * 0.5f;
    // How fast the car may go so that it can still stop short of each thing ahead.
    auto stopSpeed = [&](float gap) {
        float room = std::max(0.f, gap - standingGap);
        return std::sqrt(2.f * comfortDeceleration * room);
    };
    float target = graph.SpeedLimitAt(lane_, meters_) * cruiseShare * kKmhToMs;
    float gap = std::min(aheadGap, obstacleGap);
    if (gap < 1e8f) {
        target = std::min(target, stopSpeed(gap));
        // Moving traffic ahead: follow at its speed with the time gap.
        target = std::min(target, std::max(0.f, (gap - standingGap) / timeGap + std::min(aheadSpeed, target)));
    }
    float closed = graph.NextClosedStretch(lane_, meters_ + half - 0.5f);
    if (closed >= 0.f) target = std::min(target, stopSpeed(closed - meters_ - half + standingGap - 1.f));
    return target;
}

bool TrafficCar::Drive(const LaneGraph& graph, float aheadGap, float aheadSpeed, std::uint64_t step) {
    vehicle::Vehicle* v = vehicle();
    if (!v || lane_ < 0) return true;
    bool touching = false;
    for (const vehicle::WheelState& w : v->wheelStates()) touching = touching || w.grounded;
    airborne_ = touching ? 0.f : airborne_ + engine::Time::fixedDeltaTime;
    float speed = laneSpeed();
    fresh_ = false;
    if (!driving_) {
        Pedals(0.f, 0.f, 1.f);
        return true;
    }
    engine::Vector3 pos = transform()->position();
    meters_ = graph.Project(lane_, pos, std::max(0.f, meters_ - kSearchBack), kSearchWindow);
    float laneLength = graph.Length(lane_);
    if (meters_ >= laneLength - 0.5f) {
        const auto& next = graph.lane(lane_).next;
        if (next.empty()) return false;
        lane_ = next[static_cast<size_t>(turnChoice) % next.size()];
        meters_ = graph.Project(lane_, pos, 0.f, kSearchWindow);
    }

    float half = length * 0.5f;
    if (lookNow_ || step % static_cast<std::uint64_t>(std::max(1, lookSteps)) == 0) {
        obstacle_ = ObstacleGap();
        lookNow_ = false;
    } else {
        obstacle_ -= std::max(0.f, speed) * engine::Time::fixedDeltaTime;
    }
    float target = TargetSpeed(graph, aheadGap, aheadSpeed, obstacle_);

    // Pure pursuit from the rear axle towards a point ahead on the lane.
    engine::Quaternion rot = transform()->rotation();
    float rear = 0.f;
    for (const vehicle::WheelSetup& w : v->wheels)
        if (!w.steer) rear = std::min(rear, w.connection.z);
    engine::Vector3 axle = pos + rot * engine::Vector3{0.f, 0.f, rear};
    float axleAlong = graph.Project(lane_, axle, std::max(0.f, meters_ - kSearchBack - half), kSearchWindow);
    engine::Vector3 aim = graph.PointAt(lane_, axleAlong + 5.f + std::max(0.f, speed) * 0.6f);
    engine::Vector3 local = rot.Inverse() * (aim - axle);
    float reach2 = std::max(local.x * local.x + local.z * local.z, 1.f);
    float wheelAngle = std::atan(2.f * v->wheelBase() * local.x / reach2) * engine::Mathf::Rad2Deg;
    v->inputs.steer = engine::Mathf::Clamp(wheelAngle / std::max(v->currentMaxSteerAngle(), 1.f), -1.f, 1.f);

    if (target < kStandingMs && speed < kStandingMs * 2.f) {
        // Standing: the handbrake, since the brake pedal at a standstill would select reverse.
        Pedals(0.f, 0.f, 1.f);
    } else {
        float error = target - speed;
        if (error > 0.f) Pedals(engine::Mathf::Clamp01(error * 0.6f), 0.f, 0.f);
        else Pedals(0.f, engine::Mathf::Clamp01(-error * 0.5f + (target < kStandingMs ? 0.5f : 0.f)), 0.f);
    }
    return true;
}

float TrafficCar::RestHeight() const {
    vehicle::Vehicle* v = vehicle();
    if (!v || v->wheels.empty()) return 0.6f;
    // Each spring carries its share of the weight: Bullet's spring force is stiffness times
    // compression times the body's mass, so the sag is g over (wheels times stiffness).
    float sag = engine::Physics::gravity.magnitude() / (static_cast<float>(v->wheels.size()) * std::max(v->suspensionStiffness, 1.f));
    float sum = 0.f;
    for (const vehicle::WheelSetup& w : v->wheels)
        sum += w.radius + std::max(0.f, w.suspensionRestLength - sag) - w.connection.y;
    return sum / static_cast<float>(v->wheels.size());
}

void TrafficCar::CoarsePose(const LaneGraph& graph) {
    engine::Vector3 at = graph.PointAt(lane_, meters_), ahead = graph.PointAt(lane_, meters_ + 2.f);
    engine::Vector3 d = ahead - at;
    float flat = std::sqrt(d.x * d.x + d.z * d.z);
    engine::Quaternion rot;
    if (flat > 1e-3f) {
        float yaw = std::atan2(d.x, d.z) * engine::Mathf::Rad2Deg;
        float pitch = -std::atan2(d.y, flat) * engine::Mathf::Rad2Deg;
        rot = engine::Quaternion::Euler(pitch, yaw, 0.f);
    } else {
        rot = transform()->rotation();  // no way along the lane to face: as it stands
    }
    coarseAt_ = at + rot * engine::Vector3{0.f, RestHeight(), 0.f};
    transform()->SetPositionAndRotation(coarseAt_, rot);
}

bool TrafficCar::SetCoarse(const LaneGraph& graph, bool on) {
    if (on == coarse_ || lane_ < 0) return true;
    vehicle::Vehicle* v = vehicle();
    engine::Rigidbody* rb = GetComponent<engine::Rigidbody>();
    if (on) {
        coarseSpeed_ = std::max(0.f, laneSpeed());
        obstacle_ = 1e9f;
        lookNow_ = true;
        coarse_ = true;
        fresh_ = false;
        airborne_ = 0.f;
        if (v) v->set_enabled(false);  // its wheels cast no rays while it is off
        if (rb) rb->isKinematic = true;
        CoarsePose(graph);
        return true;
    }
    // Onto the road under the lane, as high as the wheels hold the body at rest.
    engine::Vector3 at = graph.PointAt(lane_, meters_);
    engine::RaycastHit ground;
    if (!engine::Physics::Raycast(at + engine::Vector3{0, kGroundProbe, 0}, engine::Vector3{0, -1.f, 0}, ground,
                                  2.f * kGroundProbe, ~obstacleLayers, engine::QueryTriggerInteraction::Ignore))
        return false;
    coarse_ = false;
    engine::Quaternion rot = transform()->rotation();
    engine::Vector3 pos = transform()->position();
    transform()->set_position({pos.x, ground.point.y + RestHeight(), pos.z});
    if (rb) {
        rb->isKinematic = false;
        rb->set_velocity(rot * engine::Vector3{0.f, 0.f, coarseSpeed_});
        rb->set_angularVelocity({});
    }
    if (v) v->set_enabled(true);
    fresh_ = true;
    lookNow_ = true;
    return true;
}

void TrafficCar::PlanCoarse(const LaneGraph& graph, float aheadGap, float aheadSpeed, std::uint64_t step) {
    if (lane_ < 0) return;
    // Moved by someone else (a push, a lift): the lane run goes on from there.
    engine::Vector3 pos = transform()->position();
    if ((pos - coarseAt_).sqrMagnitude() > 0.01f)
        meters_ = graph.Project(lane_, pos, std::max(0.f, meters_ - kSearchBack), kSearchWindow);
    if (lookNow_ || step % static_cast<std::uint64_t>(std::max(1, coarseLookSteps)) == 0) {
        obstacle_ = ObstacleGap();
        lookNow_ = false;
    }
    coarseTarget_ = driving_ ? TargetSpeed(graph, aheadGap, aheadSpeed, obstacle_) : 0.f;
    // Never into what is ahead, whatever the speed.
    float half = length * 0.5f;
    coarseRoom_ = std::min(aheadGap, obstacle_) - 1.f;
    float closed = graph.NextClosedStretch(lane_, meters_ + half - 0.5f);
    if (closed >= 0.f) coarseRoom_ = std::min(coarseRoom_, closed - meters_ - half);
    coarseRoom_ = std::max(0.f, coarseRoom_);
}

bool TrafficCar::MoveCoarse(const LaneGraph& graph, float dt) {
    if (lane_ < 0) return true;
    float change = coarseTarget_ - coarseSpeed_;
    coarseSpeed_ += engine::Mathf::Clamp(change, -kCoarseBraking * dt, kCoarseAcceleration * dt);
    coarseSpeed_ = std::max(0.f, coarseSpeed_);
    float step = std::min(coarseSpeed_ * dt, coarseRoom_);
    if (step < coarseSpeed_ * dt) coarseSpeed_ = step / dt;
    meters_ += step;
    obstacle_ -= step;
    // Lanes run on end to start; a short lane may be passed in one step.
    for (int hops = 0; meters_ >= graph.Length(lane_) && hops < 8; ++hops) {
        const auto& next = graph.lane(lane_).next;
        if (next.empty()) return false;
        meters_ = std::max(0.f, meters_ - graph.Length(lane_));
        lane_ = next[static_cast<size_t>(turnChoice) % next.size()];
    }
    CoarsePose(graph);
    return true;
}

}  // namespace traffic