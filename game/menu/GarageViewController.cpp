#include "game/menu/GarageViewController.h"

#include "packages/tween/Tweens.h"

namespace game {

using namespace engine;

void GarageViewController::OnSwipe(Vector2 movement) {
    swipeDir = movement;
    RotateView(movement.x);
}

void GarageViewController::RotateView(float value) {
    if (!camHolder) return;
    camHolder->set_rotation(Quaternion::AngleAxis(smoothness * value, camHolder->up()) * camHolder->rotation());
}

void GarageViewController::MoveTo(Transform* pose) {
    Transform* cam = mainCam ? mainCam->transform() : nullptr;
    if (!cam || !pose) return;
    tween::Tweens::Move(cam, pose->position(), cameraAnimDuration);
    tween::Tweens::Rotate(cam, pose->rotation(), cameraAnimDuration);
}

void GarageViewController::SetCamForProps() {
    MoveTo(cameraPosCharm.get());
    if (inputArea) inputArea->SetActive(false);
}

void GarageViewController::ResetCam() {
    MoveTo(cameraPosDefault.get());
    if (inputArea) inputArea->SetActive(true);
}

}  // namespace game
