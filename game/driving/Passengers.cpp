#include "game/driving/Passengers.h"

#include <algorithm>
#include <cmath>

#include "game/driving/PassengerHandler.h"
#include "game/shared/Waiter.h"

namespace game {

using namespace engine;

namespace {

float Flat(Vector3 a, Vector3 b) { return std::hypot(b.x - a.x, b.z - a.z); }

Vector3 StepTowards(Vector3 from, Vector3 to, float maxStep) {
    Vector3 d = to - from;
    float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (len <= maxStep || len <= 0.f) return to;
    return from + d * (maxStep / len);
}

}  // namespace

float Passengers::RemainingDistance() const {
    return walking_ ? Flat(transform()->position(), walkTarget_) : 0.f;
}

void Passengers::FaceTowards(Vector3 p) {
    Vector3 here = transform()->position();
    float dx = p.x - here.x, dz = p.z - here.z;
    if (dx == 0.f && dz == 0.f) return;
    transform()->set_rotation(Quaternion::Euler(Vector3(0.f, std::atan2(dx, dz) * Mathf::Rad2Deg, 0.f)));
}

void Passengers::Walk(float dt) {
    if (!walking_ || !agentEnabled_) return;
    Vector3 here = transform()->position();
    Vector3 goal(walkTarget_.x, here.y, walkTarget_.z);
    FaceTowards(goal);
    transform()->set_position(StepTowards(here, goal, walkSpeed * dt));
    if (Flat(transform()->position(), walkTarget_) <= 0.f) walking_ = false;
}

void Passengers::GetIntoBus(Ref<Transform> busDoorPos, Ref<Transform> businsidePos, BusStop* busStop,
                            PassengerHandler* passengerHandler) {
    StartCoroutine(GetIntoBusCoroutine(busDoorPos, businsidePos, busStop, passengerHandler));
}

Routine Passengers::GetIntoBusCoroutine(Ref<Transform> targetpos, Ref<Transform> busInsidePos, Ref<BusStop> busStop,
                                        Ref<PassengerHandler> passengerHandler) {
    if (targetpos) walkTarget_ = targetpos->position();
    walking_ = true;
    WalkAnim();
    for (float t = 0; t < 1.f; t += Time::deltaTime) {
        Walk(Time::deltaTime);
        co_await WaitForNextFrame{};
    }
    while (RemainingDistance() > 0.5f) {
        Walk(Time::deltaTime);
        co_await WaitForNextFrame{};
    }
    walking_ = false;
    agentEnabled_ = false;
    if (busInsidePos) {
        FaceTowards(busInsidePos->position());
        while (busInsidePos && (transform()->position() - busInsidePos->position()).magnitude() > 0.5f) {
            transform()->set_position(StepTowards(transform()->position(), busInsidePos->position(),
                                                  moveSpeed * Time::deltaTime));
            co_await WaitForNextFrame{};
        }
    }
    IdleAnim();
    if (busStop) std::erase_if(busStop->passengers, [this](const Ref<Passengers>& p) { return p.get() == this; });
    if (passengerHandler) {
        passengerHandler->allPassengers.push_back(this);
        transform()->SetParent(passengerHandler->transform());
    }
    gameObject()->SetActive(false);
}

void Passengers::GetIntoBusInstantly(Ref<Transform> businsidePos, BusStop* busStop, PassengerHandler* passengerHandler) {
    if (businsidePos) transform()->set_position(businsidePos->position());
    if (passengerHandler) {
        passengerHandler->allPassengers.push_back(this);
        transform()->SetParent(passengerHandler->transform());
    }
    (void)busStop;
    gameObject()->SetActive(false);
}

void Passengers::GetOutFromBus(Vector3 targetPos, Ref<Transform> busInsidePos, Ref<Transform> busDoorPos) {
    StartCoroutine(GetOutFromBusCoroutine(targetPos, busDoorPos, busInsidePos));
}

Routine Passengers::GetOutFromBusCoroutine(Vector3 targetPos, Ref<Transform> busDoorPos, Ref<Transform> busInsidePos) {
    transform()->SetParent(nullptr);
    if (busInsidePos) transform()->set_position(busInsidePos->position());
    gameObject()->SetActive(true);
    WalkAnim();
    if (busDoorPos) {
        FaceTowards(busDoorPos->position());
        while (busDoorPos && (transform()->position() - busDoorPos->position()).sqrMagnitude() >= 1e-10f) {
            transform()->set_position(StepTowards(transform()->position(), busDoorPos->position(),
                                                  moveSpeed * Time::deltaTime));
            co_await WaitForNextFrame{};
        }
    }
    agentEnabled_ = true;
    walkTarget_ = targetPos;
    walking_ = true;
    for (float t = 0; t < 1.f; t += Time::deltaTime) {
        Walk(Time::deltaTime);
        co_await WaitForNextFrame{};
    }
    while (RemainingDistance() > 0.f) {
        Walk(Time::deltaTime);
        co_await WaitForNextFrame{};
    }
    IdleAnim();
    walking_ = false;
    agentEnabled_ = false;
    Ref<GameObject> self(gameObject());
    Waiter::Wait(3.f, [self] {
        if (self) self->SetActive(false);
    });
}

}  // namespace game
