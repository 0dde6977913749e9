#include "game/driving/Passengers.h"

#include <algorithm>
#include <cmath>

#include "game/driving/PassengerHandler.h"
#include "game/shared/Waiter.h"

namespace game {

using namespace engine;

namespace {

Vector3 StepTowards(Vector3 from, Vector3 to, float maxStep) {
    Vector3 d = to - from;
    float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (len <= maxStep || len <= 0.f) return to;
    return from + d * (maxStep / len);
}

}  // namespace

void Passengers::FaceTowards(Vector3 p) {
    Vector3 here = transform()->position();
    float dx = p.x - here.x, dz = p.z - here.z;
    if (dx == 0.f && dz == 0.f) return;
    transform()->set_rotation(Quaternion::Euler(Vector3(0.f, std::atan2(dx, dz) * Mathf::Rad2Deg, 0.f)));
}

void Passengers::WalkTo(Vector3 p) {
    if (!nav) return;
    nav->set_enabled(true);
    nav->isStopped = false;
    // Off every walkable surface the passenger stays where it is; the routine goes on regardless.
    if (!nav->SetDestination(p)) Debug::LogWarning(gameObject()->name + ": no walkable way to the bus");
}

void Passengers::StopAgent() {
    if (!nav) return;
    nav->isStopped = true;
    nav->ResetPath();
    nav->set_enabled(false);
}

void Passengers::GetIntoBus(Ref<Transform> busDoorPos, Ref<Transform> businsidePos, BusStop* busStop,
                            PassengerHandler* passengerHandler) {
    StartCoroutine(GetIntoBusCoroutine(busDoorPos, businsidePos, busStop, passengerHandler));
}

Routine Passengers::GetIntoBusCoroutine(Ref<Transform> targetpos, Ref<Transform> busInsidePos, Ref<BusStop> busStop,
                                        Ref<PassengerHandler> passengerHandler) {
    if (targetpos) WalkTo(targetpos->position());
    WalkAnim();
    co_await WaitForSeconds(1.f);
    while (Remaining() > 0.5f) co_await WaitForNextFrame{};
    StopAgent();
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
    WalkTo(targetPos);
    co_await WaitForSeconds(1.f);
    while (Remaining() > 0.f) co_await WaitForNextFrame{};
    IdleAnim();
    StopAgent();
    Ref<GameObject> self(gameObject());
    Waiter::Wait(3.f, [self] {
        if (self) self->SetActive(false);
    });
}

}  // namespace game
