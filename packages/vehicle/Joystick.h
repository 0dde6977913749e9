#pragma once
// An on-screen joystick: the knob follows the pointer from the pad's centre up to `handleRange`
// units away; the offset over the range is the input on both axes. Let go, it centres.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/IEventSystemHandler.h"

namespace vehicle {

class Joystick : public engine::MonoBehaviour,
                 public engine::IPointerDownHandler,
                 public engine::IDragHandler,
                 public engine::IPointerUpHandler {
public:
    float handleRange = 100.f;
    float deadZone = 0.05f;  // a smaller offset reads as none

    float inputHorizontal() const { return input_.x; }  // -1 left .. 1 right
    float inputVertical() const { return input_.y; }    // -1 down .. 1 up
    bool held() const { return held_; }

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnDisable() override;

private:
    void Follow(engine::Vector2 screenPoint);
    bool held_ = false;
    engine::Vector2 input_;
    engine::Vector2 press_;  // the centre when the pad has no rectangle
};

}  // namespace vehicle
