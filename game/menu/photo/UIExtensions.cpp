#include "game/menu/photo/UIExtensions.h"

#include "engine/core/GameObject.h"
#include "engine/ui/EventTrigger.h"

namespace game {

using namespace engine;

namespace {

void Append(Button* button, EventTriggerType type, std::function<void()> action) {
    if (!button || !action) return;
    auto* trigger = button->GetComponent<EventTrigger>();
    if (!trigger) trigger = button->gameObject()->AddComponent<EventTrigger>();
    trigger->Add(type, [action = std::move(action)](PointerEventData&) { action(); });
}

}  // namespace

void UIExtensions::onPointerDown(Button* button, std::function<void()> action) {
    Append(button, EventTriggerType::PointerDown, std::move(action));
}

void UIExtensions::onPointerUp(Button* button, std::function<void()> action) {
    Append(button, EventTriggerType::PointerUp, std::move(action));
}

}  // namespace game
