#pragma once
// Delivers pointer events to UI objects and remembers the selected one. There is no screen to
// hit-test: drivers name the object under the pointer. An object takes pointer events only
// while it is active, every canvas above it is enabled and no canvas group above it stops
// raycasts; the event goes to the handlers on the first object from there upwards that has any.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class GameObject;

class EventSystem : public MonoBehaviour {
public:
    // The most recently enabled event system that is still enabled, or none.
    static EventSystem* current();

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(GameObject* go);
    // A pointer is down over a UI object.
    bool IsPointerOverGameObject() const { return pressed_.get() != nullptr; }

    static bool IsRaycastTarget(const GameObject* go);

    // Drivers. Each answers whether some handler received the event. A pointer down also selects
    // the usable widget it lands on (or clears the selection).
    bool PointerDown(GameObject* target, Vector2 position, InputButton button = InputButton::Left);
    bool PointerUp(GameObject* target, Vector2 position, InputButton button = InputButton::Left);
    // A pointer that went down on `target` comes up over it again.
    bool Click(GameObject* target, Vector2 position, InputButton button = InputButton::Left);
    // Down, up and click on the same object, as a tap; answers whether the click was received.
    bool Tap(GameObject* target, Vector2 position, InputButton button = InputButton::Left);
    bool BeginDrag(GameObject* target, Vector2 position);
    // The delta is the move since the previous pointer event.
    bool Drag(GameObject* target, Vector2 position);
    bool EndDrag(GameObject* target, Vector2 position);

    void OnEnable() override;
    void OnDisable() override;

private:
    template <class Handler, class Call>
    bool Deliver(GameObject* target, const char* what, Call call);
    void MoveTo(Vector2 position);

    PointerEventData pointer_;
    Ref<GameObject> selected_;
    Ref<GameObject> pressed_;
};

}  // namespace engine
