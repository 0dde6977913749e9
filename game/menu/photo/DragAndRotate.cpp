#include "game/menu/photo/DragAndRotate.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "game/menu/photo/UIExtensions.h"
#include "packages/tween/Tweens.h"

namespace game {

using namespace engine;

// Each time the camera comes out it stands where photo mode put it: drags turn on from there.
void DragAndRotate::OnEnable() {
    auto signedAngle = [](float a) { return a > 180.f ? a - 360.f : a; };
    Vector3 e = transform()->localEulerAngles();
    x = signedAngle(e.x);
    y = signedAngle(e.y);
    screenTouch.reset();
}

void DragAndRotate::Start() {
    startPosition = transform()->localPosition();
    Ref<DragAndRotate> self = this;
    UIExtensions::onPointerDown(moveForwardButton.get(), [self] {
        if (self) self->moveForwardPressed = true;
    });
    UIExtensions::onPointerUp(moveForwardButton.get(), [self] {
        if (self) self->moveForwardPressed = false;
    });
    UIExtensions::onPointerDown(moveBackwardButton.get(), [self] {
        if (self) self->moveBackwardPressed = true;
    });
    UIExtensions::onPointerUp(moveBackwardButton.get(), [self] {
        if (self) self->moveBackwardPressed = false;
    });
    if (GameObject* surface = dragSurface.get()) {
        auto* trigger = surface->GetComponent<EventTrigger>();
        if (!trigger) trigger = surface->AddComponent<EventTrigger>();
        trigger->Add(EventTriggerType::Drag, [self](PointerEventData& d) {
            if (self) self->Drag(d.delta);
        });
        trigger->Add(EventTriggerType::PointerUp, [self](PointerEventData&) {
            if (self) self->Lift();
        });
    }
}

void DragAndRotate::Drag(Vector2 delta) {
    if (!screenTouch) screenTouch = TouchState{};
    screenTouch->deltaPosition = screenTouch->deltaPosition + delta;
    screenTouch->moved = true;
}

void DragAndRotate::Update() {
    EventSystem* es = EventSystem::current();
    GameObject* selected = es ? es->currentSelectedGameObject() : nullptr;
    clickingGuiElement = es && es->IsPointerOverGameObject() && selected && selected != dragSurface.get() &&
                         selected->GetComponentInParent<Canvas>() != nullptr;
    if (screenTouch && screenTouch->moved) {
        if (!clickingGuiElement) {
            float dt = Time::deltaTime;
            x += screenTouch->deltaPosition.y * rotationSpeed * dt;
            y += screenTouch->deltaPosition.x * rotationSpeed * dt;
            x = Mathf::Clamp(x, xRotMinMaxClamp.x, xRotMinMaxClamp.y);
            if (y > yRotMinMaxClamp.y) y = yRotMinMaxClamp.x;
            else if (y < yRotMinMaxClamp.x) y = yRotMinMaxClamp.y;
            tween::Tweens::LocalRotate(transform(), Vector3(x, y, 0), tweanTime);
        }
        // The movement is used up; the finger stays down until it lifts.
        screenTouch->deltaPosition = {};
        screenTouch->moved = false;
    }
    if (moveForwardPressed || moveBackwardPressed) {
        float step = moveSpeed * Time::deltaTime * (moveForwardPressed ? 1.f : -1.f);
        Vector3 local = transform()->localPosition();
        // Its forward as its parent sees it: the local z it moves along is what is kept in range.
        Vector3 forwardLocal = transform()->localRotation() * Vector3::forward();
        Vector3 next = local + forwardLocal * step;
        next.z = Mathf::Clamp(next.z, startPosition.z - maxMoveDistance, startPosition.z + maxMoveDistance);
        transform()->set_localPosition(next);
    }
}

}  // namespace game
