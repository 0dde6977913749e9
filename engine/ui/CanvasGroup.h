#pragma once
// Fades and gates a whole subtree: interactable false disables every selectable below it,
// blocksRaycasts false lets pointer events pass through it. Alpha alone changes neither.
#include "engine/core/Component.h"

namespace engine {

class GameObject;

class CanvasGroup : public Behaviour {
public:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;

    // Whether the enabled groups on `go` and above it allow interaction, respectively raycasts.
    static bool AllowsInteraction(const GameObject* go);
    static bool AllowsRaycasts(const GameObject* go);
};

}  // namespace engine
