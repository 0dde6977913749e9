#include "engine/ui/EventTrigger.h"

namespace engine {

void EventTrigger::Add(EventTriggerType type, UIEvent<PointerEventData&>::Listener action) {
    Entry e;
    e.eventID = type;
    e.callback.AddListener(std::move(action));
    triggers.push_back(std::move(e));
}

void EventTrigger::Run(EventTriggerType type, PointerEventData& d) {
    // By index and on a copy: an action may add entries, which moves the list; entries added
    // meanwhile answer from the next event on.
    const size_t count = triggers.size();
    for (size_t i = 0; i < count && i < triggers.size(); ++i) {
        if (triggers[i].eventID != type) continue;
        UIEvent<PointerEventData&> callback = triggers[i].callback;
        callback.Invoke(d);
    }
}

}  // namespace engine
