#pragma once
// What the bus body shows of its state: the doors slide open and shut as the door switches set
// the animator's "Door" and "SideDoor", the headlamps glow while the low beam is on and the rear
// lamps while the lights are on or the brake is pressed.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
class Renderer;
class Transform;
}

namespace vehicle {
class Vehicle;
}

namespace game {

class BusBodyLook : public engine::MonoBehaviour {
public:
    struct Door {
        engine::Ref<engine::Transform> leaf;
        engine::Vector3 closed;   // the leaf's local position shut
        engine::Vector3 travel;   // how far it moves to stand open
        float open = 0.f;         // 0 shut .. 1 open
    };

    engine::Ref<engine::Animator> animator;
    engine::Ref<vehicle::Vehicle> vehicle;
    Door frontDoor, sideDoor;
    float doorSeconds = 0.8f;  // shut to open
    // Their glow is each lamp's own (a property block), over the lamps' shared day and night look.
    std::vector<engine::Ref<engine::Renderer>> headLamps, rearLamps;
    engine::Color headGlow{1.f, 0.95f, 0.8f, 1.f}, rearGlow{0.55f, 0.03f, 0.02f, 1.f}, brakeGlow{1.f, 0.1f, 0.05f, 1.f};

    void LateUpdate() override;

private:
    void Move(Door& door, bool open, float dt);
};

}  // namespace game
