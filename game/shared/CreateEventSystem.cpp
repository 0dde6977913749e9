/*
 * Creates an object with an event system and its input module unless one is found, and adds
 * DontDestroy, whose Start decides if it stays.
 */
#include "game/shared/CreateEventSystem.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/InputSystemUIInputModule.h"
#include "game/shared/DontDestroy.h"

namespace game {

using namespace engine;

void CreateEventSystem::Start() {
    if (FindObjectOfType<EventSystem>(true)) return;
    GameObject* go = GameObject::Create("EventSystem");
    go->AddComponent<EventSystem>();
    go->AddComponent<InputSystemUIInputModule>();
    go->AddComponent<DontDestroy>();
}

}  // namespace game
