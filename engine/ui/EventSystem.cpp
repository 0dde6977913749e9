/*
 * Routes pointer events from a named target to handler components. Each driver method checks the
 * target, updates the shared pointer_ record and hands over to Deliver, which climbs the parents
 * to the first object with listening handlers. Enabled systems share one static list whose last
 * live entry is the current one. Selection and press are held as Refs and read through get(), so a
 * destroyed object reads as none.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/IEventSystemHandler.h"
#include "engine/ui/Selectable.h"

namespace engine {

namespace {

// Ordered by when each system was enabled, latest last.
std::vector<Ref<EventSystem>>& EnabledSystems() {
    static std::vector<Ref<EventSystem>> systems;
    return systems;
}

// Components that aren't Behaviours have no enabled state, so they listen unconditionally.
bool Listens(Component* c) {
    auto* b = dynamic_cast<Behaviour*>(c);
    return !b || b->isActiveAndEnabled();
}

}  // namespace

EventSystem* EventSystem::current() {
    auto& systems = EnabledSystems();
    std::erase_if(systems, [](const Ref<EventSystem>& r) { return !r.get(); });
    return systems.empty() ? nullptr : systems.back().get();
}

void EventSystem::OnEnable() {
    auto& systems = EnabledSystems();
    // Removing this system before appending it prevents duplicates and moves it to the back,
    // making it current.
    std::erase_if(systems, [&](const Ref<EventSystem>& r) { return !r.get() || r.get() == this; });
    systems.emplace_back(this);
}

void EventSystem::OnDisable() {
    std::erase_if(EnabledSystems(), [&](const Ref<EventSystem>& r) { return !r.get() || r.get() == this; });
    // A disabled system won't deliver the release, so the press is dropped here. The selection
    // stays.
    pressed_ = nullptr;
}

void EventSystem::SetSelectedGameObject(GameObject* go) { selected_ = go; }

bool EventSystem::IsRaycastTarget(const GameObject* go) {
    if (!go || !go->IsAlive() || go->destroyQueued() || !go->activeInHierarchy()) return false;
    // Activity is inherited through the hierarchy but a canvas's enabled flag is not, so each
    // canvas above is checked.
    for (const Transform* t = go->transform(); t; t = t->parent())
        for (Canvas* c : t->gameObject()->GetComponents<Canvas>())
            if (!c->enabled()) return false;
    return CanvasGroup::AllowsRaycasts(go);
}

template <class Handler, class Call>
bool EventSystem::Deliver(GameObject* target, const char* what, Call call) {
    if (!isActiveAndEnabled() || !IsRaycastTarget(target)) return false;
    for (Transform* t = target->transform(); t; t = t->parent()) {
        // Handlers are gathered before any of them runs, because a call may add or remove
        // components and disturb the list being walked.
        std::vector<std::pair<Component*, Handler*>> handlers;
        for (Component* c : t->gameObject()->GetAllComponents())
            if (auto* h = dynamic_cast<Handler*>(c); h && Listens(c)) handlers.emplace_back(c, h);
        if (handlers.empty()) continue;
        for (auto& [c, h] : handlers) {
            // An earlier handler may have destroyed this component, so it is checked again just
            // before its call.
            Ref<Component> alive(c);
            if (alive.get()) World::Guard(c, what, [&] { call(*h); });
        }
        // The event stops at this object; handlers further up don't see it.
        return true;
    }
    return false;
}

void EventSystem::MoveTo(Vector2 position) {
    // The delta needs the old position, so it is computed first: moving from (10, 10) to (15, 12)
    // gives (5, 2).
    pointer_.delta = position - pointer_.position;
    pointer_.position = position;
}

bool EventSystem::PointerDown(GameObject* target, Vector2 position, InputButton button) {
    if (!isActiveAndEnabled() || !IsRaycastTarget(target)) return false;
    MoveTo(position);
    pointer_.button = button;
    pointer_.pressPosition = position;
    pointer_.pointerPress = target;
    pressed_ = target;
    // Cleared first, so a press on something with no usable widget at or above it deselects.
    // Otherwise the nearest usable one is selected, before the handlers run, and they can already
    // read the new selection.
    selected_ = nullptr;
    for (Transform* t = target->transform(); t; t = t->parent())
        if (auto* s = t->gameObject()->GetComponent<Selectable>(); s && s->CanBeUsed()) {
            selected_ = t->gameObject();
            break;
        }
    return Deliver<IPointerDownHandler>(target, "OnPointerDown", [&](IPointerDownHandler& h) { h.OnPointerDown(pointer_); });
}

bool EventSystem::PointerUp(GameObject* target, Vector2 position, InputButton button) {
    // Done ahead of the checks, so releasing over nothing or over a blocked object still ends the
    // press.
    pressed_ = nullptr;
    if (!isActiveAndEnabled() || !IsRaycastTarget(target)) return false;
    MoveTo(position);
    pointer_.button = button;
    bool got = Deliver<IPointerUpHandler>(target, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
    // Cleared only after delivery, so OnPointerUp handlers can still see which object was pressed.
    pointer_.pointerPress = nullptr;
    return got;
}

// No earlier press is checked here; pairing down and up is left to the caller or to Tap.
bool EventSystem::Click(GameObject* target, Vector2 position, InputButton button) {
    if (!isActiveAndEnabled() || !IsRaycastTarget(target)) return false;
    MoveTo(position);
    pointer_.button = button;
    return Deliver<IPointerClickHandler>(target, "OnPointerClick",
                                         [&](IPointerClickHandler& h) { h.OnPointerClick(pointer_); });
}

bool EventSystem::Tap(GameObject* target, Vector2 position, InputButton button) {
    if (!isActiveAndEnabled() || !IsRaycastTarget(target)) return false;
    // A handler of the press may hide or block the object; delivery checks that again each step.
    Ref<GameObject> keep(target);
    // The results of down and up are ignored, as many objects handle only the click. The target is
    // looked up again before each further step because a handler may have destroyed it.
    PointerDown(target, position, button);
    if (keep.get()) PointerUp(target, position, button);
    return keep.get() && Click(target, position, button);
}

bool EventSystem::BeginDrag(GameObject* target, Vector2 position) {
    if (!isActiveAndEnabled() || !IsRaycastTarget(target)) return false;
    MoveTo(position);
    // Set before delivery, so OnBeginDrag already sees the drag as running.
    pointer_.dragging = true;
    return Deliver<IBeginDragHandler>(target, "OnBeginDrag", [&](IBeginDragHandler& h) { h.OnBeginDrag(pointer_); });
}

bool EventSystem::Drag(GameObject* target, Vector2 position) {
    if (!isActiveAndEnabled() || !IsRaycastTarget(target)) return false;
    MoveTo(position);
    return Deliver<IDragHandler>(target, "OnDrag", [&](IDragHandler& h) { h.OnDrag(pointer_); });
}

bool EventSystem::EndDrag(GameObject* target, Vector2 position) {
    if (!isActiveAndEnabled() || !IsRaycastTarget(target)) return false;
    MoveTo(position);
    bool got = Deliver<IEndDragHandler>(target, "OnEndDrag", [&](IEndDragHandler& h) { h.OnEndDrag(pointer_); });
    // Reset after delivery for the same reason: OnEndDrag handlers still see dragging as true.
    pointer_.dragging = false;
    return got;
}

}  // namespace engine
