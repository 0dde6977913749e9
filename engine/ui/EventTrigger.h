#pragma once
// Pointer events bound as entries on an object: each entry names the event it answers and the
// actions it runs.
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/IEventSystemHandler.h"
#include "engine/ui/UIEvent.h"

namespace engine {

enum class EventTriggerType { PointerDown, PointerUp, PointerClick, BeginDrag, Drag, EndDrag };

class EventTrigger : public Behaviour,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
public:
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        UIEvent<PointerEventData&> callback;
    };

    std::vector<Entry> triggers;

    // Appends an entry for `type` that runs `action` (added in code).
    void Add(EventTriggerType type, UIEvent<PointerEventData&>::Listener action);

    void OnPointerDown(PointerEventData& d) override { Run(EventTriggerType::PointerDown, d); }
    void OnPointerUp(PointerEventData& d) override { Run(EventTriggerType::PointerUp, d); }
    void OnPointerClick(PointerEventData& d) override { Run(EventTriggerType::PointerClick, d); }
    void OnBeginDrag(PointerEventData& d) override { Run(EventTriggerType::BeginDrag, d); }
    void OnDrag(PointerEventData& d) override { Run(EventTriggerType::Drag, d); }
    void OnEndDrag(PointerEventData& d) override { Run(EventTriggerType::EndDrag, d); }

private:
    void Run(EventTriggerType type, PointerEventData& d);
};

}  // namespace engine
