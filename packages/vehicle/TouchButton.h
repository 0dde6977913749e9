#pragma once
// An on-screen pedal or steering button: held from pointer down to pointer up. Its input climbs
// to 1 while held and falls back to 0 when let go, at `sensitivity` per second (0: at once).
#include "engine/core/Component.h"
#include "engine/ui/IEventSystemHandler.h"

namespace vehicle {

class TouchButton : public engine::MonoBehaviour, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    float sensitivity = 0.f;
    // Steering buttons follow the package's button sensitivity instead of their own.
    bool useButtonSensitivity = false;

    bool pressing() const { return pressing_; }
    float input() const { return input_; }

    // What a finger does; the pointer handlers call them too.
    void Press() { pressing_ = true; }
    void Release() { pressing_ = false; }

    void OnPointerDown(engine::PointerEventData&) override { Press(); }
    void OnPointerUp(engine::PointerEventData&) override { Release(); }
    void OnDisable() override;
    // Moves the input by one frame; the mobile controls call it before reading.
    void Advance(float dt);

private:
    bool pressing_ = false;
    float input_ = 0.f;
};

}  // namespace vehicle
