#include "game/menu/tutorial/TutorialCheckpoint.h"

#include "engine/physics/Collider.h"
#include "game/menu/tutorial/ControllerTutorial.h"
#include "game/menu/tutorial/TutorialCheckpointManager.h"
#include "game/menu/tutorial/TutorialPassengerHandler.h"
#include "game/menu/tutorial/TutorialStepsController.h"

namespace game {

using namespace engine;

void TutorialCheckpoint::OnTriggerEnter(Collider* other) {
    if (!other || !manager || !other->CompareTag(busTag)) return;
    if (!isPickupDrop) {
        manager->ShowNextCheckpoint();
        gameObject()->SetActive(false);
        return;
    }
    manager->PassengerPickupStep(isPickup);
}

void TutorialCheckpoint::OnTriggerExit(Collider* other) {
    if (!other || !manager || !isPickupDrop || !other->CompareTag(busTag)) return;
    // A stop put away behind the bus is not the bus leaving it.
    if (!gameObject()->activeInHierarchy()) return;
    if (manager->passengerHandler) manager->passengerHandler->HideBtn();
    auto* hub = ControllerTutorial::self.get();
    if (auto* steps = hub ? hub->tutorialStepsController.get() : nullptr) steps->ShowObjective(isPickup ? 2 : 4);
}

}  // namespace game
