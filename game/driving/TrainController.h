#pragma once
// A train that runs its path over and over while it is switched on: at the end it jumps back to
// where it started and runs again.
#include <vector>

#include "engine/Engine.h"
#include "packages/tween/Ease.h"
#include "packages/tween/Tween.h"

namespace game {

class TrainController : public engine::MonoBehaviour {
public:
    std::vector<engine::Ref<engine::Transform>> pathPos;
    float moveTweenTime = 3.f;
    tween::Ease moveEasing = tween::Ease::Linear;
    engine::Quaternion startRotation;
    engine::Vector3 startPosition;
    tween::Tween::Ptr moveTween;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void MoveObjectByPaths();
    void KillMoveTween();

private:
    void TakeStartPose();
    bool poseTaken_ = false;
};

}  // namespace game
