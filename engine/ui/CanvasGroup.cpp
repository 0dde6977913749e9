/*
 * Answers both gates with one walk from the object to its topmost parent; a single enabled group
 * that refuses settles it.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"

namespace engine {

namespace {

// Disabled groups have no say, and an object with no groups passes.
template <class Pred>
bool AllGroups(const GameObject* go, Pred ok) {
    for (const Transform* t = go->transform(); t; t = t->parent())
        for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>())
            if (g->enabled() && !ok(*g)) return false;
    return true;
}

}  // namespace

bool CanvasGroup::AllowsInteraction(const GameObject* go) {
    return AllGroups(go, [](const CanvasGroup& g) { return g.interactable; });
}

bool CanvasGroup::AllowsRaycasts(const GameObject* go) {
    return AllGroups(go, [](const CanvasGroup& g) { return g.blocksRaycasts; });
}

}  // namespace engine
