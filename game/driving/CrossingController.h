#pragma once
// A level crossing: when the bus drives into its volume the gate arms come down and a train runs
// across along its path; the arms go up once the train is through. The bus leaving puts the
// train back to its start pose, ready for the next time.
#include <functional>
#include <vector>

#include "engine/Engine.h"
#include "game/driving/VehicleTrigger.h"
#include "packages/tween/Ease.h"
#include "packages/tween/Tween.h"

namespace game {

class CrossingController : public engine::MonoBehaviour {
public:
    int targetedLayer = 1 << 8;  // layer mask of the bodies that close the crossing
    engine::Vector3 endRotation;
    std::vector<engine::Ref<engine::Transform>> pathPos;
    std::vector<engine::Ref<engine::Transform>> rotateTrans;
    engine::Ref<engine::Transform> moveTrans;
    float rotationTweenTime = 3.f;
    float moveTweenTime = 3.f;
    float rotCallbackDelayTime = 1.f;
    tween::Ease rotationEasing = tween::Ease::InOutSine;
    tween::Ease moveEasing = tween::Ease::Linear;
    std::vector<int> weightTable{1, 2, 1, 1, 2, 2};
    engine::Vector3 startRotation;
    engine::Quaternion startRotationOfMoveObj;
    engine::Vector3 startPosition;
    bool isObjectMoving = false;

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void OnDestroy() override;

    void CloseCrossingGate();
    void OpenCrossingGate();
    void DecideAndCloseTheGate();
    void ResetRailGate();
    // Every arm turns to `targetRotation`; `onCompleteAction` runs as each arm arrives.
    void RotateObject(engine::Vector3 targetRotation, std::function<void()> onCompleteAction);
    void MoveAObjectToAnotherPoint();

    // The train is on its way across (its path tween is running).
    bool trainRunning() const { return trainRun_ && trainRun_->IsActive(); }

private:
    bool Targeted(const engine::Collider* other) const;
    VehicleTrigger inside_;
    tween::Tween::Ptr trainRun_;
};

}  // namespace game
