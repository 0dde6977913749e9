#pragma once
// The on-screen steering wheel: turned by dragging around its centre, it springs back to straight
// when let go. Its input is the turned angle over `steerAngleMaximum`.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/IEventSystemHandler.h"

namespace vehicle {

class SteeringWheel : public engine::MonoBehaviour,
                      public engine::IPointerDownHandler,
                      public engine::IDragHandler,
                      public engine::IPointerUpHandler {
public:
    int steerAngleMaximum = 1143;  // degrees of wheel turn for full lock
    float returnSpeed = 720.f;     // degrees per second back to straight when let go

    // Straight and let go; run after every spawn so it drives the new bus.
    void Init();
    bool initialized() const { return initialized_; }

    float angle() const { return angle_; }
    bool held() const { return held_; }
    // -1 full left .. 1 full right.
    float input() const;

    // Where drags turn around when the wheel has no rectangle: the screen's centre.
    engine::Vector2 ScreenCentre() const;

    // What a finger does: grab, turn by `degrees` (positive clockwise), let go.
    void Grab() { held_ = true; }
    void Turn(float degrees);
    void LetGo() { held_ = false; }

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnDisable() override;
    void Advance(float dt);

private:
    bool initialized_ = false;
    bool held_ = false;
    float angle_ = 0.f;
    engine::Vector2 lastPointer_;
};

}  // namespace vehicle
