#pragma once
// A waiting or riding passenger: walks to the bus door and slides inside to board, and walks
// from the door to a drop point when it alights.
#include "engine/Engine.h"
#include "engine/media/Animator.h"

namespace game {

class BusStop;
class PassengerHandler;

class Passengers : public engine::MonoBehaviour {
public:
    float moveSpeed = 3.f;
    float walkSpeed = 1.4f;  // on foot between the kerb and the door
    float remaiDis = 0.f;
    engine::Ref<engine::Animator> anim;

    void GetIntoBus(engine::Ref<engine::Transform> busDoorPos, engine::Ref<engine::Transform> businsidePos,
                    BusStop* busStop, PassengerHandler* passengerHandler);
    void GetIntoBusInstantly(engine::Ref<engine::Transform> businsidePos, BusStop* busStop,
                             PassengerHandler* passengerHandler);
    void GetOutFromBus(engine::Vector3 targetPos, engine::Ref<engine::Transform> busInsidePos,
                       engine::Ref<engine::Transform> busDoorPos);
    void EnableAgent(bool on) { agentEnabled_ = on; }
    void IdleAnim() { SetSpeed(0.f); }
    void WalkAnim() { SetSpeed(0.4f); }

    // How far the walk in progress still has to go.
    float RemainingDistance() const;

private:
    engine::Routine GetIntoBusCoroutine(engine::Ref<engine::Transform> targetpos,
                                        engine::Ref<engine::Transform> busInsidePos, engine::Ref<BusStop> busStop,
                                        engine::Ref<PassengerHandler> passengerHandler);
    engine::Routine GetOutFromBusCoroutine(engine::Vector3 targetPos, engine::Ref<engine::Transform> busDoorPos,
                                           engine::Ref<engine::Transform> busInsidePos);
    void SetSpeed(float v) {
        if (anim) anim->SetFloat("speedPercent", v);
    }
    void FaceTowards(engine::Vector3 p);
    void Walk(float dt);

    bool agentEnabled_ = true;
    bool walking_ = false;
    engine::Vector3 walkTarget_;
};

}  // namespace game
