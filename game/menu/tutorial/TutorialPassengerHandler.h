#pragma once
// The tutorial's one passenger: walks to the bus door and in at the pickup stop when the door is
// opened there, and out to the drop point at the drop stop.
#include "engine/Engine.h"
#include "engine/media/Animator.h"
#include "engine/ui/Toggle.h"

namespace engine {
class NavMeshAgent;
}

namespace game {

class TutorialPassengerHandler : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Toggle> doorOpenToggle;
    bool isPickup = true;  // the passenger still waits
    float moveSpeed = 3.f;  // units per second inside the bus
    engine::Ref<engine::NavMeshAgent> nav;
    engine::Ref<engine::Transform> dropPoint, busDoorPos, busInsidePos;
    bool canUseBtn = false;
    engine::Ref<engine::Animator> anim;

    void Btn();
    void ShowBtn();
    void HideBtn();
    void GetIntoBus();
    void GetOutFromBus();
    void IdleAnim();
    void WalkAnim();

    // Boarding or alighting is under way.
    bool walking() const { return walking_; }
    bool setDown() const { return setDown_; }

private:
    engine::Routine Board();
    engine::Routine Alight();
    engine::Routine NextCheckpointAfter(float seconds);
    engine::Transform* Passenger() const;
    void FaceHeading();
    bool walking_ = false;
    bool setDown_ = false;
};

}  // namespace game
