#pragma once
// The photo camera's handling: one finger dragged over the picture turns it (pitch clamped,
// yaw wrapping round), and the held forward and backward buttons move it along its view.
#include <optional>

#include "engine/Engine.h"
#include "engine/ui/Button.h"

namespace game {

class DragAndRotate : public engine::MonoBehaviour {
public:
    // One finger on the picture: how far it moved this frame, or that it lies still.
    struct TouchState {
        engine::Vector2 deltaPosition;
        bool moved = false;
    };

    float rotationSpeed = 1.f;
    float tweanTime = 0.2f;
    engine::Vector2 xRotMinMaxClamp{-45.f, 45.f};
    engine::Vector2 yRotMinMaxClamp{-90.f, 90.f};
    float moveSpeed = 2.f;
    float maxMoveDistance = 100.f;
    engine::Ref<engine::Button> moveForwardButton, moveBackwardButton;
    std::optional<TouchState> screenTouch;
    float x = 0.f, y = 0.f;
    bool clickingGuiElement = false;
    bool moveForwardPressed = false, moveBackwardPressed = false;
    engine::Vector3 startPosition;
    // The area of the screen whose drags turn the camera; drags there count as no UI press.
    engine::Ref<engine::GameObject> dragSurface;

    void OnEnable() override;
    void Start() override;
    void Update() override;

    // What the drag surface reports of the finger.
    void Drag(engine::Vector2 delta);
    void Lift() { screenTouch.reset(); }
};

}  // namespace game
