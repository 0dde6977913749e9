#include "game/menu/tutorial/TutorialCheckpointManager.h"

#include "game/driving/BusUiController.h"
#include "game/menu/tutorial/ControllerTutorial.h"
#include "game/menu/tutorial/TutorialCheckpoint.h"
#include "game/menu/tutorial/TutorialPassengerHandler.h"
#include "game/menu/tutorial/TutorialStepsController.h"

namespace game {

using namespace engine;

namespace {

TutorialStepsController* Steps() {
    auto* hub = ControllerTutorial::self.get();
    return hub ? hub->tutorialStepsController.get() : nullptr;
}

}  // namespace

void TutorialCheckpointManager::Start() { InitializeAllCheckpoints(); }

void TutorialCheckpointManager::InitializeAllCheckpoints() {
    for (const auto& c : checkpoints) {
        if (!c) continue;
        c->gameObject()->SetActive(false);
        c->manager = this;
        c->busTag = busTag;
    }
    if (busUiController) busUiController->SetupSwitches();
}

void TutorialCheckpointManager::ShowNextCheckpoint() {
    const int count = static_cast<int>(checkpoints.size());
    if (currentCheckpointIndex >= count) {
        if (auto* steps = Steps()) steps->ShowTutorialCompletePage();
        return;
    }
    if (auto& c = checkpoints[static_cast<size_t>(currentCheckpointIndex)]) c->gameObject()->SetActive(true);
    if (currentCheckpointIndex == count - 2)
        if (auto* steps = Steps()) steps->ShowObjective(2);
    ++currentCheckpointIndex;
}

void TutorialCheckpointManager::PassengerPickupStep(bool pickup) {
    if (passengerHandler) passengerHandler->ShowBtn();
    if (auto* steps = Steps()) steps->ShowObjective(pickup ? 3 : 5);
}

void TutorialCheckpointManager::PassengerDropStep() {
    const int count = static_cast<int>(checkpoints.size());
    if (count >= 2)
        if (auto& pickup = checkpoints[static_cast<size_t>(count - 2)]) pickup->gameObject()->SetActive(false);
    ShowNextCheckpoint();
    if (auto* steps = Steps()) steps->ShowObjective(4);
}

}  // namespace game
