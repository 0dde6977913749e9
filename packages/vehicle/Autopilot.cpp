#include "packages/vehicle/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "packages/vehicle/MobileControls.h"
#include "packages/vehicle/SteeringWheel.h"
#include "packages/vehicle/TouchButton.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"

namespace vehicle {

namespace {

constexpr float kKmhToMs = 1.f / 3.6f;
// Below this the bus counts as standing at a stop.
constexpr float kStandingKmh = 0.5f;
// How far back and ahead of the last place the bus is looked for on the path.
constexpr float kSearchBack = 5.f;
constexpr float kSearchWindow = 60.f;
// A steering button is pressed while the input is further than this from the wanted one.
constexpr float kSteerBand = 0.04f;

void Hold(const engine::Ref<TouchButton>& b, bool on) {
    if (TouchButton* t = b.get()) on ? t->Press() : t->Release();
}

}  // namespace

std::string Autopilot::PhaseName() const {
    switch (phase_) {
        case Phase::Idle: return "idle";
        case Phase::Driving: return "driving";
        case Phase::Stopping: return "stopping";
        case Phase::DoorOpen: return "door open";
        case Phase::Finished: return "finished";
    }
    return "";
}

void Autopilot::Begin(DrivePath path) {
    path_ = std::move(path);
    stops_ = path_.StopDistances();
    stopsServed_ = 0;
    doorOpened_ = false;
    phaseTime_ = 0.f;
    lookIn_ = 0;
    Vehicle* v = Target();
    // The whole path: a bus put back where a ride was saved starts far along it.
    progress_ = v ? path_.Project(v->transform()->position()) : 0.f;
    // A stop already behind the start is not driven back to.
    while (stopsServed_ < static_cast<int>(stops_.size()) && stops_[stopsServed_] < progress_ - stopTolerance)
        ++stopsServed_;
    phase_ = path_.points.size() >= 2 ? Phase::Driving : Phase::Finished;
}

void Autopilot::Halt() {
    ReleaseAll();
    phase_ = Phase::Idle;
}

void Autopilot::OnDisable() { ReleaseAll(); }

Vehicle* Autopilot::Target() const {
    if (Vehicle* v = vehicle.get()) return v;
    return VehicleManager::activePlayerVehicle();
}

void Autopilot::ReleaseAll() {
    MobileControls* c = controls.get();
    if (!c) return;
    for (auto* b : {&c->gasButton, &c->brakeButton, &c->leftButton, &c->rightButton, &c->handbrakeButton}) Hold(*b, false);
    if (SteeringWheel* w = c->steeringWheel.get()) w->LetGo();
    c->tilt = 0.f;
}

void Autopilot::Pedals(float throttle, float brake) {
    MobileControls* c = controls.get();
    Hold(c->gasButton, throttle > 0.f);
    Hold(c->brakeButton, brake > 0.f);
    Hold(c->handbrakeButton, false);
}

float Autopilot::ObstacleGap(const Vehicle& v) const {
    engine::Quaternion rot = v.transform()->rotation();
    engine::Vector3 from = v.transform()->position() + rot * engine::Vector3{0.f, 1.f, noseAhead};
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(from, rot * engine::Vector3{0.f, 0.f, 1.f}, hit, obstacleRange, obstacleLayers,
                                 engine::QueryTriggerInteraction::Ignore))
        return hit.distance;
    return 1e9f;
}

float Autopilot::KnownGap(const Vehicle& v, float kmh, float dt) {
    if (--lookIn_ <= 0) {
        obstacle_ = ObstacleGap(v);
        lookIn_ = std::max(1, lookFrames);
    } else {
        obstacle_ -= std::max(0.f, kmh) * kKmhToMs * dt;
    }
    return obstacle_;
}

void Autopilot::Park(float kmh) {
    // The brake pedal held at a standstill would select reverse: once standing, the handbrake.
    MobileControls* c = controls.get();
    bool standing = std::fabs(kmh) < kStandingKmh;
    Hold(c->gasButton, false);
    Hold(c->brakeButton, !standing);
    Hold(c->handbrakeButton, standing);
}

void Autopilot::Steer(float desired) {
    MobileControls* c = controls.get();
    desired = engine::Mathf::Clamp(desired, -1.f, 1.f);
    switch (VehicleManager::mobileController) {
        case MobileController::TouchScreen: {
            float now = c->inputs().steer;
            Hold(c->rightButton, desired > now + kSteerBand);
            Hold(c->leftButton, desired < now - kSteerBand);
            break;
        }
        case MobileController::Gyro:
            c->tilt = VehicleManager::gyroSensitivity > 0.f ? desired / VehicleManager::gyroSensitivity : 0.f;
            break;
        case MobileController::SteeringWheel:
            if (SteeringWheel* w = c->steeringWheel.get()) {
                w->Grab();
                w->Turn(desired * static_cast<float>(w->steerAngleMaximum) - w->angle());
            }
            break;
    }
}

void Autopilot::Update() {
    if (phase_ == Phase::Idle) return;
    if (!controls.get()) controls = engine::FindObjectOfType<MobileControls>();
    Vehicle* v = Target();
    if (!controls.get() || !v) return;
    float dt = engine::Time::deltaTime;
    if (dt <= 0.f) return;  // paused: hands stay where they are
    phaseTime_ += dt;

    engine::Vector3 pos = v->transform()->position();
    progress_ = path_.Project(pos, std::max(0.f, progress_ - kSearchBack), kSearchWindow);
    float kmh = v->forwardSpeed();
    float length = path_.Length();

    // Lane keeping: steer the rear axle along the arc through a point ahead on the path (the
    // rear axle is what follows an arc exactly; steering the middle of a bus cuts corners).
    float rear = 0.f;
    for (const WheelSetup& w : v->wheels)
        if (!w.steer) rear = std::min(rear, w.connection.z);
    engine::Quaternion rot = v->transform()->rotation();
    engine::Vector3 axle = pos + rot * engine::Vector3{0.f, 0.f, rear};
    float axleAlong = path_.Project(axle, std::max(0.f, progress_ - kSearchBack + rear), kSearchWindow);
    float ahead = lookAhead + std::max(0.f, kmh * kKmhToMs) * 0.4f;
    engine::Vector3 aim = path_.PointAt(axleAlong + ahead);
    engine::Vector3 local = rot.Inverse() * (aim - axle);
    float reach2 = std::max(local.x * local.x + local.z * local.z, 1.f);
    float wheelAngle = std::atan(2.f * v->wheelBase() * local.x / reach2) * engine::Mathf::Rad2Deg;
    float lock = std::max(v->currentMaxSteerAngle(), 1.f);
    float steer = wheelAngle / lock;

    bool hasStop = stopsServed_ < static_cast<int>(stops_.size());
    float stopAt = hasStop ? stops_[stopsServed_] : length;
    float toStop = stopAt - progress_;

    switch (phase_) {
        case Phase::Driving:
        case Phase::Stopping: {
            // The fastest speed from which the bus can still slow to each later limit (and to a
            // standstill at the next stop or the end) with the planned deceleration.
            float target = path_.SpeedLimitAt(progress_) * speedMargin;
            for (float d = 5.f; d < 200.f && progress_ + d < stopAt; d += 5.f) {
                float lim = path_.SpeedLimitAt(progress_ + d) * speedMargin * kKmhToMs;
                float reach = std::sqrt(lim * lim + 2.f * comfortDeceleration * d) / kKmhToMs;
                target = std::min(target, reach);
            }
            float toHalt = std::max(0.f, toStop);
            target = std::min(target, std::sqrt(2.f * comfortDeceleration * toHalt) / kKmhToMs);
            phase_ = toStop < 30.f ? Phase::Stopping : Phase::Driving;
            if (toStop <= stopTolerance) {
                Park(kmh);
                Steer(steer);
                if (std::fabs(kmh) < kStandingKmh) {
                    if (!hasStop) {
                        phase_ = Phase::Finished;
                        Steer(0.f);
                        if (onFinished) onFinished();
                        return;
                    }
                    phase_ = Phase::DoorOpen;
                    phaseTime_ = 0.f;
                    doorOpened_ = false;
                }
                return;
            }
            // Crawl the last metres rather than stop short of the point.
            target = std::max(target, std::min(4.f, path_.SpeedLimitAt(progress_)));
            if (float gap = KnownGap(*v, kmh, dt); gap < obstacleRange) {
                float room = std::max(0.f, gap - standingGap);
                float behind = std::sqrt(2.f * comfortDeceleration * room) / kKmhToMs;
                if (behind < kStandingKmh * 4.f) {
                    Park(kmh);  // waits behind it
                    Steer(steer);
                    return;
                }
                target = std::min(target, behind);
            }
            float error = target - kmh;
            Pedals(error > 0.5f ? 1.f : 0.f, error < -2.f ? 1.f : 0.f);
            Steer(steer);
            return;
        }
        case Phase::DoorOpen: {
            Park(kmh);
            Steer(0.f);
            if (!doorOpened_) {
                if (phaseTime_ < doorWait || (doorUsable && !doorUsable())) return;
                if (setDoor) setDoor(true);
                doorOpened_ = true;
                phaseTime_ = 0.f;
                return;
            }
            if (phaseTime_ < doorWait || (passengersDone && !passengersDone())) return;
            if (setDoor) setDoor(false);
            ++stopsServed_;
            phase_ = Phase::Driving;
            phaseTime_ = 0.f;
            return;
        }
        case Phase::Finished:
            Park(kmh);
            return;
        case Phase::Idle:
            return;
    }
}

}  // namespace vehicle
