#pragma once
// Drags a driving control in the layout editor: the control's pivot follows the finger.
#include "engine/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/IEventSystemHandler.h"

namespace game {

class MoveButtonQIRO : public engine::MonoBehaviour, public engine::IDragHandler {
public:
    engine::Ref<engine::Canvas> canvas;
    void OnDrag(engine::PointerEventData& eventData) override;
};

}  // namespace game
