#include "engine/ui/Finger.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UITree.h"

namespace engine {

Reach Finger::At(const GameObject* target) {
    auto point = CanvasLayout::TouchPoint(target);
    if (!point) return {false, nullptr, {}, "no part of it is on the screen"};
    return At(target, *point);
}

Reach Finger::At(const GameObject* target, Vector2 point) {
    Reach r;
    r.point = point;
    r.hit = CanvasLayout::Raycast(point);
    r.reached = CanvasLayout::IsWithin(r.hit, target);
    if (r.reached) return r;
    if (!r.hit)
        r.why = "nothing takes a finger at its middle";
    else if (CanvasLayout::IsWithin(target, r.hit))
        r.why = "it takes no finger: a finger there lands on " + PathOf(r.hit);
    else
        r.why = "covered by " + PathOf(r.hit);
    return r;
}

namespace {

void Say(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
}

}  // namespace

bool Finger::Tap(GameObject* target, std::string* why) {
    Reach r = At(target);
    EventSystem* events = EventSystem::current();
    if (!r.reached || !events) {
        Say(why, !r.reached ? r.why : "no event system takes the finger");
        return false;
    }
    events->Tap(r.hit, r.point);
    return true;
}

GameObject* Finger::Down(GameObject* target, Vector2 point, std::string* why) {
    Reach r = At(target, point);
    EventSystem* events = EventSystem::current();
    if (!r.reached || !events) {
        Say(why, !r.reached ? r.why : "no event system takes the finger");
        return nullptr;
    }
    if (!events->PointerDown(r.hit, r.point)) {
        Say(why, "it takes no finger");
        return nullptr;
    }
    return r.hit;
}

GameObject* Finger::Down(GameObject* target, std::string* why) {
    auto point = CanvasLayout::TouchPoint(target);
    if (!point) {
        Say(why, "no part of it is on the screen");
        return nullptr;
    }
    return Down(target, *point, why);
}

void Finger::Up(GameObject* pressed, Vector2 point) {
    if (EventSystem* events = EventSystem::current()) events->PointerUp(pressed, point);
}

}  // namespace engine
