#pragma once
// A waiting or riding passenger: walks on its navigation agent to the bus door and slides inside
// to board, and walks from the door to a drop point when it alights.
#include "engine/Engine.h"
#include "engine/ai/NavMeshAgent.h"
#include "engine/media/Animator.h"

namespace game {

class BusStop;
class PassengerHandler;

class Passengers : public engine::MonoBehaviour {
public:
    float moveSpeed = 3.f;
    engine::Ref<engine::NavMeshAgent> nav;
    float remaiDis = 0.f;
    engine::Ref<engine::Animator> anim;

    void GetIntoBus(engine::Ref<engine::Transform> busDoorPos, engine::Ref<engine::Transform> businsidePos,
                    BusStop* busStop, PassengerHandler* passengerHandler);
    void GetIntoBusInstantly(engine::Ref<engine::Transform> businsidePos, BusStop* busStop,
                             PassengerHandler* passengerHandler);
    void GetOutFromBus(engine::Vector3 targetPos, engine::Ref<engine::Transform> busInsidePos,
                       engine::Ref<engine::Transform> busDoorPos);
    void IdleAnim() { SetSpeed(0.f); }
    void WalkAnim() { SetSpeed(0.4f); }

    engine::Routine GetIntoBusCoroutine(engine::Ref<engine::Transform> targetpos,
                                        engine::Ref<engine::Transform> busInsidePos, engine::Ref<BusStop> busStop,
                                        engine::Ref<PassengerHandler> passengerHandler);
    engine::Routine GetOutFromBusCoroutine(engine::Vector3 targetPos, engine::Ref<engine::Transform> busDoorPos,
                                           engine::Ref<engine::Transform> busInsidePos);

private:
    void SetSpeed(float v) {
        if (anim) anim->SetFloat("speedPercent", v);
    }
    void FaceTowards(engine::Vector3 p);
    void WalkTo(engine::Vector3 p);
    float Remaining() const { return nav ? nav->remainingDistance() : 0.f; }
    void StopAgent();
};

}  // namespace game
