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

vehicle::Vehicle* TrafficCar::vehicle() const { return GetComponent<vehicle::Vehicle>(); }

void TrafficCar::Place(const LaneGraph& graph, int laneIndex, float meters) {
    const vehicle::DrivePath& path = graph.lane(laneIndex).path;
    lane_ = laneIndex;
    meters_ = meters;
    airborne_ = 0.f;
    engine::Vector3 at = path.PointAt(meters), ahead = path.PointAt(meters + 2.f);
    float yaw = std::atan2(ahead.x - at.x, ahead.z - at.z) * engine::Mathf::Rad2Deg;
    transform()->set_position({at.x, at.y + 0.6f, at.z});
    transform()->set_rotation(engine::Quaternion::Euler(0.f, yaw, 0.f));
    if (engine::Rigidbody* rb = GetComponent<engine::Rigidbody>()) {
        rb->set_velocity({});
        rb->set_angularVelocity({});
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

bool TrafficCar::Drive(const LaneGraph& graph, float aheadGap, float aheadSpeed) {
    vehicle::Vehicle* v = vehicle();
    if (!v || lane_ < 0) return true;
    bool touching = false;
    for (const vehicle::WheelState& w : v->wheelStates()) touching = touching || w.grounded;
    airborne_ = touching ? 0.f : airborne_ + engine::Time::fixedDeltaTime;
    if (!driving_) {
        Pedals(0.f, 0.f, 1.f);
        return true;
    }
    const vehicle::DrivePath* path = &graph.lane(lane_).path;
    engine::Vector3 pos = transform()->position();
    meters_ = path->Project(pos, std::max(0.f, meters_ - kSearchBack), kSearchWindow);
    float laneLength = graph.Length(lane_);
    if (meters_ >= laneLength - 0.5f) {
        const auto& next = graph.lane(lane_).next;
        if (next.empty()) return false;
        lane_ = next[static_cast<size_t>(turnChoice) % next.size()];
        path = &graph.lane(lane_).path;
        meters_ = path->Project(pos, 0.f, kSearchWindow);
        laneLength = graph.Length(lane_);
    }

    float speed = v->forwardSpeed() * kKmhToMs;
    float half = length * 0.5f;

    // How fast the car may go so that it can still stop short of each thing ahead.
    auto stopSpeed = [&](float gap) {
        float room = std::max(0.f, gap - standingGap);
        return std::sqrt(2.f * comfortDeceleration * room);
    };
    float target = path->SpeedLimitAt(meters_) * cruiseShare * kKmhToMs;
    float gap = std::min(aheadGap, ObstacleGap());
    if (gap < 1e8f) {
        target = std::min(target, stopSpeed(gap));
        // Moving traffic ahead: follow at its speed with the time gap.
        target = std::min(target, std::max(0.f, (gap - standingGap) / timeGap + std::min(aheadSpeed, target)));
    }
    float closed = graph.NextClosedStretch(lane_, meters_ + half - 0.5f);
    if (closed >= 0.f) target = std::min(target, stopSpeed(closed - meters_ - half + standingGap - 1.f));

    // Pure pursuit from the rear axle towards a point ahead on the lane.
    engine::Quaternion rot = transform()->rotation();
    float rear = 0.f;
    for (const vehicle::WheelSetup& w : v->wheels)
        if (!w.steer) rear = std::min(rear, w.connection.z);
    engine::Vector3 axle = pos + rot * engine::Vector3{0.f, 0.f, rear};
    float axleAlong = path->Project(axle, std::max(0.f, meters_ - kSearchBack - half), kSearchWindow);
    engine::Vector3 aim = path->PointAt(axleAlong + 5.f + std::max(0.f, speed) * 0.6f);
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

}  // namespace traffic
