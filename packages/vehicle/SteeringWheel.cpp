#include "packages/vehicle/SteeringWheel.h"

#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "packages/vehicle/ControlGeometry.h"

namespace vehicle {

void SteeringWheel::Init() {
    initialized_ = true;
    held_ = false;
    angle_ = 0.f;
}

float SteeringWheel::input() const {
    if (steerAngleMaximum <= 0) return 0.f;
    return engine::Mathf::Clamp(angle_ / static_cast<float>(steerAngleMaximum), -1.f, 1.f);
}

engine::Vector2 SteeringWheel::ScreenCentre() const {
    return {static_cast<float>(engine::Screen::width) * 0.5f, static_cast<float>(engine::Screen::height) * 0.5f};
}

void SteeringWheel::Turn(float degrees) {
    float limit = static_cast<float>(std::max(steerAngleMaximum, 0));
    angle_ = engine::Mathf::Clamp(angle_ + degrees, -limit, limit);
}

void SteeringWheel::OnPointerDown(engine::PointerEventData& e) {
    Grab();
    lastPointer_ = OffsetFromCentre(this, e.position, ScreenCentre());
}

void SteeringWheel::OnDrag(engine::PointerEventData& e) {
    if (!held_) return;
    engine::Vector2 now = OffsetFromCentre(this, e.position, ScreenCentre());
    engine::Vector2 was = lastPointer_;
    lastPointer_ = now;
    // Too near the centre the angle means nothing.
    if (now.magnitude() < 1.f || was.magnitude() < 1.f) return;
    float cross = was.x * now.y - was.y * now.x;
    float dot = was.x * now.x + was.y * now.y;
    // Screen y points up, so a clockwise drag has a negative angle: that is a turn to the right.
    Turn(-std::atan2(cross, dot) * engine::Mathf::Rad2Deg);
}

void SteeringWheel::OnPointerUp(engine::PointerEventData&) { LetGo(); }

void SteeringWheel::OnDisable() {
    held_ = false;
    angle_ = 0.f;
}

void SteeringWheel::Advance(float dt) {
    if (!held_) angle_ = engine::Mathf::MoveTowards(angle_, 0.f, returnSpeed * dt);
}

}  // namespace vehicle
