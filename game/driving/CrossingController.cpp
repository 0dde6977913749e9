#include "game/driving/CrossingController.h"

#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "game/player/GlobalData.h"
#include "packages/tween/Tweens.h"

namespace game {

using namespace engine;

void CrossingController::Start() {
    if (!rotateTrans.empty() && rotateTrans.front()) startRotation = rotateTrans.front()->localEulerAngles();
    if (Transform* train = moveTrans.get()) {
        startPosition = train->position();
        startRotationOfMoveObj = train->localRotation();
    }
}

bool CrossingController::Targeted(const Collider* other) const {
    if (!other || GlobalData::GAME_MODE_TYPE == GameMode::Multiplayer) return false;
    int layer = other->gameObject()->layer;
    return layer >= 0 && layer < 32 && (targetedLayer & (1 << layer)) != 0;
}

// A vehicle is several colliders: it closes the crossing with its first and leaves with its last.
void CrossingController::OnTriggerEnter(Collider* other) {
    if (Targeted(other) && inside_.Enter(other)) CloseCrossingGate();
}

void CrossingController::OnTriggerExit(Collider* other) {
    if (Targeted(other) && inside_.Exit(other)) ResetRailGate();
}

void CrossingController::OnDestroy() {
    if (trainRun_) trainRun_->Kill();
    trainRun_.reset();
}

void CrossingController::CloseCrossingGate() {
    Ref<CrossingController> self(this);
    RotateObject(endRotation, [self] {
        if (self) self->MoveAObjectToAnotherPoint();
    });
}

void CrossingController::OpenCrossingGate() { RotateObject(startRotation, {}); }

void CrossingController::DecideAndCloseTheGate() {
    if (weightTable.empty()) return;
    int pick = weightTable[static_cast<size_t>(Random::Range(0, static_cast<int>(weightTable.size())))];
    if (pick % 2 != 0) CloseCrossingGate();
}

void CrossingController::RotateObject(Vector3 targetRotation, std::function<void()> onCompleteAction) {
    for (auto& arm : rotateTrans) {
        Transform* t = arm.get();
        if (!t) continue;
        auto tw = tween::Tweens::LocalRotate(t, targetRotation, rotationTweenTime)
                      ->SetDelay(rotCallbackDelayTime)
                      ->SetEase(rotationEasing);
        if (onCompleteAction) tw->OnComplete(onCompleteAction);
    }
}

void CrossingController::MoveAObjectToAnotherPoint() {
    if (isObjectMoving) return;
    Transform* train = moveTrans.get();
    if (!train) return;
    isObjectMoving = true;
    std::vector<Vector3> points;
    for (auto& p : pathPos)
        if (p) points.push_back(p->position());
    Ref<CrossingController> self(this);
    trainRun_ = tween::Tweens::Path(train, std::move(points), moveTweenTime, {tween::PathType::Linear, 10})
                    ->SetEase(moveEasing)
                    ->OnComplete([self] {
                        if (self) self->RotateObject(self->startRotation, {});
                    });
}

void CrossingController::ResetRailGate() {
    // The run is stopped before the train is put back, or it would carry on from the start pose.
    // A run cut short still raises the gates as its end would have.
    if (trainRunning()) {
        trainRun_->Kill();
        RotateObject(startRotation, {});
    }
    trainRun_.reset();
    if (Transform* train = moveTrans.get()) {
        GameObject* go = train->gameObject();
        go->SetActive(false);
        train->set_position(startPosition);
        train->set_localRotation(startRotationOfMoveObj);
        go->SetActive(true);
    }
    isObjectMoving = false;
}

}  // namespace game
