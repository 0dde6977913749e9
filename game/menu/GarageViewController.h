#pragma once
// The garage camera: a swipe turns the pivot, and the camera moves between its default pose and
// the close-up pose of the charm page.
#include "engine/Engine.h"
#include "engine/media/Camera.h"

namespace game {

class GarageViewController : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> inputArea;
    engine::Ref<engine::Transform> cameraPosCharm, cameraPosDefault;
    engine::Ref<engine::Camera> mainCam;
    float cameraAnimDuration = 0.5f;
    engine::Ref<engine::Transform> camHolder;
    float smoothness = 1.f;
    engine::Vector2 swipeDir;

    // Bound to the swipe area's drag: the first touch's movement since the last frame.
    void OnSwipe(engine::Vector2 movement);
    void RotateView(float value);
    void SetCamForProps();
    // Back to the default pose, the swipe area shown again.
    void ResetCam();

private:
    void MoveTo(engine::Transform* pose);
};

}  // namespace game
