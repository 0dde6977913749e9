#include "packages/vehicle/Joystick.h"

#include <cmath>

#include "packages/vehicle/ControlGeometry.h"

namespace vehicle {

void Joystick::Follow(engine::Vector2 screenPoint) {
    engine::Vector2 off = OffsetFromCentre(this, screenPoint, press_);
    float range = handleRange > 0.f ? handleRange : 1.f;
    float m = off.magnitude();
    if (m > range) off = off * (range / m);
    input_ = off / range;
    if (input_.magnitude() < deadZone) input_ = {};
}

void Joystick::OnPointerDown(engine::PointerEventData& e) {
    held_ = true;
    press_ = e.position;
    Follow(e.position);
}

void Joystick::OnDrag(engine::PointerEventData& e) {
    if (held_) Follow(e.position);
}

void Joystick::OnPointerUp(engine::PointerEventData&) {
    held_ = false;
    input_ = {};
}

void Joystick::OnDisable() {
    held_ = false;
    input_ = {};
}

}  // namespace vehicle
