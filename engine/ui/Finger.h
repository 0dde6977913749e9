#pragma once
// A finger on the screen, for drivers that act as a player would (scripts, autopilots): it lands
// where the window's mouse would, hit-tested by CanvasLayout::Raycast, so a control behind an
// overlay, a popup or another canvas is out of its reach.
#include <string>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

struct Reach {
    bool reached = false;
    GameObject* hit = nullptr;  // what the finger lands on; none when nothing takes it there
    Vector2 point;              // where it lands, in screen pixels
    std::string why;            // when not reached: why, naming what stands in front
};

class Finger {
public:
    // The finger at `target`'s touch point (CanvasLayout::TouchPoint), or at `point`.
    static Reach At(const GameObject* target);
    static Reach At(const GameObject* target, Vector2 point);

    // Down, up and click where the finger lands, through the current event system. False, with
    // the reason in `why` when asked for, when the target is out of reach or no event system runs.
    static bool Tap(GameObject* target, std::string* why = nullptr);
    // A finger put down on the target (at its touch point, or at `point`) to hold or drag it:
    // answers the object it pressed, to lift it from with Up; none (and `why`) when refused.
    static GameObject* Down(GameObject* target, Vector2 point, std::string* why = nullptr);
    static GameObject* Down(GameObject* target, std::string* why = nullptr);
    static void Up(GameObject* pressed, Vector2 point);
};

}  // namespace engine
