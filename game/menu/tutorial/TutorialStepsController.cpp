#include "game/menu/tutorial/TutorialStepsController.h"

#include "engine/physics/Rigidbody.h"
#include "game/menu/tutorial/ControllerTutorial.h"
#include "game/menu/tutorial/TutorialCheckpointManager.h"
#include "packages/vehicle/SteeringWheel.h"
#include "packages/vehicle/Vehicle.h"

namespace game {

using namespace engine;

namespace {

void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

}  // namespace

void TutorialStepsController::RemoveStep(int index) {
    if (index >= 0 && index < static_cast<int>(stepList.size())) stepList.erase(stepList.begin() + index);
}

void TutorialStepsController::SetArrow() {
    Show(steeringWheel, false);
    Show(leftArrow, true);
    Show(rightArrow, true);
}

void TutorialStepsController::SetTilt() {
    Show(steeringWheel, false);
    Show(leftArrow, false);
    Show(rightArrow, false);
}

void TutorialStepsController::SetSteering() {
    Show(steeringWheel, true);
    Show(leftArrow, false);
    Show(rightArrow, false);
}

void TutorialStepsController::SetControl() {
    auto* hub = ControllerTutorial::self.get();
    TypeOfControl type = hub ? hub->typeOfControl : TypeOfControl::ButtonMode;
    switch (type) {
        case TypeOfControl::ButtonMode:
            RemoveStep(steeringWheelIndex);
            SetArrow();
            Debug::Log("User wants a control type of: Button");
            break;
        case TypeOfControl::TiltMode:
            // Each removal shifts the later hints down before the next.
            RemoveStep(leftArrowIndex);
            RemoveStep(rightArrowIndex);
            RemoveStep(steeringWheelIndex);
            SetTilt();
            Debug::Log("User wants a control type of: Titl");
            break;
        case TypeOfControl::SteeringMode:
            RemoveStep(leftArrowIndex);
            RemoveStep(rightArrowIndex);
            SetSteering();
            Debug::Log("User wants a control type of: Steering Wheel");
            break;
    }
}

void TutorialStepsController::Lift(const EachStepClass& step) {
    if (step.itemUI && step.tutorialParent) step.itemUI->SetParent(step.tutorialParent->transform(), false);
    if (step.highlightImage) step.highlightImage->set_enabled(true);
    Show(step.tutorialParent, true);
}

void TutorialStepsController::Undo(const EachStepClass& step) {
    auto* hub = ControllerTutorial::self.get();
    if (step.itemUI && hub && hub->controlParent) step.itemUI->SetParent(hub->controlParent.get(), false);
    if (step.highlightImage) step.highlightImage->set_enabled(false);
    Show(step.tutorialParent, false);
}

void TutorialStepsController::ShowNextStep() {
    if (hintShowDone) return;
    const int count = static_cast<int>(stepList.size());
    if (currentStep < count) {
        Lift(stepList[static_cast<size_t>(currentStep)]);
        ++currentStep;
        if (currentStep >= 2) Undo(stepList[static_cast<size_t>(currentStep - 2)]);
        return;
    }
    if (count > 0) Undo(stepList.back());
    hintShowDone = true;
    Show(instructionParent, false);
    Show(carCanvas, true);
    StartCoroutine(InitWheelNextFrame());
    ShowLine(currentObjective);
    if (auto* hub = ControllerTutorial::self.get(); hub && hub->checkpointManager) hub->checkpointManager->ShowNextCheckpoint();
}

Routine TutorialStepsController::InitWheelNextFrame() {
    co_await WaitForNextFrame();
    co_await WaitForEndOfFrame();
    if (steeringWheelController) steeringWheelController->Init();
}

void TutorialStepsController::ShowLine(int n) {
    if (n < 0 || n >= static_cast<int>(objectiveList.size())) return;
    if (objectiveText) objectiveText->text = objectiveList[static_cast<size_t>(n)];
}

void TutorialStepsController::ShowObjective(int _currentObjective) {
    if (!hintShowDone) return;
    currentObjective = _currentObjective;
    ShowLine(currentObjective);
}

void TutorialStepsController::BtnStartEngine() {
    if (!hintShowDone) return;
    gameObject()->SetActive(false);
    isEngineOn = !isEngineOn;
    currentObjective = isEngineOn ? 1 : 0;
    ShowLine(currentObjective);
}

void TutorialStepsController::ShowTutorialCompletePage() {
    auto* hub = ControllerTutorial::self.get();
    if (vehicle::Vehicle* bus = hub ? hub->carBus.get() : nullptr) {
        bus->canControl = false;
        bus->KillEngine();
        if (Rigidbody* rb = bus->Rigid()) {
            rb->set_velocity(Vector3::zero());
            rb->set_angularVelocity(Vector3::zero());
        }
    }
    Show(trainingCompleteMessage, true);
}

}  // namespace game
