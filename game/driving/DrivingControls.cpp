#include "game/driving/DrivingControls.h"

#include "engine/ui/CanvasGroup.h"
#include "game/driving/GameController.h"

namespace game {

void ShowDrivingControls(GameController* gc, bool shown) {
    if (!gc) return;
    for (auto& o : gc->carStuffUI)
        if (o) o->SetActive(shown);
    if (auto* group = gc->busControllerUI.get()) {
        group->alpha = shown ? 1.f : 0.f;
        group->interactable = shown;
    }
}

}  // namespace game
