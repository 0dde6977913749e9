#include "game/menu/tutorial/TutorialScriptCommands.h"

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Finger.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UITree.h"
#include "game/driving/BusUiController.h"
#include "game/headless/InputScript.h"
#include "game/menu/events/EventWorld.h"
#include "game/menu/tutorial/ControllerTutorial.h"
#include "game/menu/tutorial/TutorialCheckpointManager.h"
#include "game/menu/tutorial/TutorialPassengerHandler.h"
#include "game/menu/tutorial/TutorialStepsController.h"
#include "packages/vehicle/Autopilot.h"
#include "packages/vehicle/MobileControls.h"
#include "packages/vehicle/Vehicle.h"

namespace game {

using namespace engine;

namespace {

constexpr int kFramesPerPoll = 60;

Toggle* DoorOf(ControllerTutorial* hub) {
    auto* course = hub ? hub->checkpointManager.get() : nullptr;
    auto* dash = course ? course->busUiController.get() : nullptr;
    return dash ? dash->doorToggle.get() : nullptr;
}

std::string Where(ControllerTutorial* hub, vehicle::Autopilot* pilot) {
    std::string out;
    if (pilot) out = "autopilot " + pilot->PhaseName() + " at " + std::to_string(static_cast<int>(pilot->progress())) + " m";
    else out = "the bus was not handed over";
    if (auto* course = hub ? hub->checkpointManager.get() : nullptr)
        out += ", checkpoint " + std::to_string(course->currentCheckpointIndex) + " of " +
               std::to_string(course->checkpoints.size());
    return out;
}

}  // namespace

void RegisterTutorialScriptCommands() {
    InputScript::Register(
        "drive-tutorial", "drive-tutorial [SECONDS]",
        "drives the tutorial course with the autopilot until the training is complete (default limit 300 game seconds)",
        [](const ScriptCommand& cmd, InputScript&) -> InputScript::Step {
            if (cmd.args.size() > 1) throw ScriptError("drive-tutorial takes at most one argument");
            const double limit = InputScript::ParseSeconds(cmd, 0, 300);
            struct State {
                double startGame = -1;
                Ref<vehicle::Autopilot> pilot;
            };
            auto st = std::make_shared<State>();
            return [st, limit]() -> StepStatus {
                if (st->startGame < 0) st->startGame = Time::time;
                auto* hub = ControllerTutorial::self.get();
                auto* steps = hub ? hub->tutorialStepsController.get() : nullptr;
                if (!hub || !steps || !hub->carBus) return StepStatus::Failed("no tutorial drive is on screen");
                if (!steps->hintShowDone) return StepStatus::Failed("the hints are still showing");
                if (steps->trainingCompleteMessage && steps->trainingCompleteMessage->activeInHierarchy())
                    return StepStatus::Done();
                if (Time::time - st->startGame > limit)
                    return StepStatus::Failed("the training did not end in " + std::to_string(static_cast<int>(limit)) +
                                              " s: " + Where(hub, st->pilot.get()));
                vehicle::Vehicle* bus = hub->carBus.get();
                if (!st->pilot) {
                    if (!bus->engineRunning()) {
                        auto* controls = FindObjectOfType<vehicle::MobileControls>();
                        GameObject* engineButton = controls ? FindChild(controls->gameObject(), "Engine") : nullptr;
                        if (engineButton) Finger::Tap(engineButton);
                        return StepStatus::Running();
                    }
                    auto* pilot = hub->gameObject()->AddComponent<vehicle::Autopilot>();
                    pilot->controls = FindObjectOfType<vehicle::MobileControls>();
                    pilot->vehicle = bus;
                    Ref<ControllerTutorial> h = hub;
                    auto door = [h]() -> Toggle* { return DoorOf(h.get()); };
                    auto handler = [h]() -> TutorialPassengerHandler* {
                        auto* course = h ? h->checkpointManager.get() : nullptr;
                        return course ? course->passengerHandler.get() : nullptr;
                    };
                    pilot->setDoor = [door](bool open) {
                        if (Toggle* t = door(); t && t->isOn() != open) Finger::Tap(t->gameObject());
                    };
                    pilot->doorUsable = [door, handler] {
                        Toggle* t = door();
                        auto* p = handler();
                        return p && p->canUseBtn && t && t->CanBeUsed() && Finger::At(t->gameObject()).reached;
                    };
                    pilot->passengersDone = [door, handler] {
                        Toggle* t = door();
                        auto* p = handler();
                        return p && !p->walking() && t && Finger::At(t->gameObject()).reached;
                    };
                    pilot->Begin(EventWorld::Named("tutorial")->path);
                    st->pilot = pilot;
                }
                for (int i = 0; i < kFramesPerPoll && !MainLoop::HasPosted(); ++i) {
                    MainLoop::Step();
                    if (steps->trainingCompleteMessage && steps->trainingCompleteMessage->activeInHierarchy()) break;
                }
                return StepStatus::Running();
            };
        });
}

}  // namespace game
