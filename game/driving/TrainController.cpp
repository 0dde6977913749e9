#include "game/driving/TrainController.h"

#include "packages/tween/Tweens.h"

namespace game {

using namespace engine;

// The first enable comes before Start: the pose is taken before the first run moves the train.
void TrainController::TakeStartPose() {
    if (poseTaken_) return;
    poseTaken_ = true;
    startRotation = transform()->localRotation();
    startPosition = transform()->position();
}

void TrainController::Start() { TakeStartPose(); }

void TrainController::OnEnable() {
    TakeStartPose();
    MoveObjectByPaths();
}

void TrainController::OnDisable() { KillMoveTween(); }
void TrainController::OnDestroy() { KillMoveTween(); }

void TrainController::MoveObjectByPaths() {
    KillMoveTween();
    std::vector<Vector3> points;
    for (auto& p : pathPos)
        if (p) points.push_back(p->position());
    if (points.empty()) return;
    Ref<TrainController> self(this);
    moveTween = tween::Tweens::Path(transform(), std::move(points), moveTweenTime, {tween::PathType::Linear, 10})
                    ->SetEase(moveEasing)
                    ->OnComplete([self] {
                        if (!self) return;
                        self->transform()->set_position(self->startPosition);
                        self->transform()->set_localRotation(self->startRotation);
                        if (self->isActiveAndEnabled()) self->MoveObjectByPaths();
                    });
}

void TrainController::KillMoveTween() {
    if (moveTween) moveTween->Kill();
    moveTween.reset();
}

}  // namespace game
