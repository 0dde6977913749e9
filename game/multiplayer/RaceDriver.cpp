#include "game/multiplayer/RaceDriver.h"

#include "engine/core/SceneManager.h"
#include "engine/ui/Finger.h"
#include "game/ads/AdScriptCommands.h"
#include "game/driving/BusUiController.h"
#include "game/driving/GameController.h"
#include "game/driving/GameUIController.h"
#include "game/driving/RouteWorld.h"
#include "game/driving/SpeedChecker.h"
#include "game/headless/InputScript.h"
#include "game/multiplayer/RacerPositionController.h"
#include "game/player/GlobalData.h"
#include "packages/vehicle/MobileControls.h"

namespace game {

using namespace engine;

RaceDriver* RaceDriver::Attach() {
    auto* gc = GameController::instance.get();
    if (!gc) return nullptr;
    if (auto* existing = gc->GetComponent<RaceDriver>()) return existing;
    return gc->gameObject()->AddComponent<RaceDriver>();
}

void RaceDriver::Begin() {
    auto* gc = GameController::instance.get();
    // The road of the race scene on screen ("<mother> MP"): a player who joined the room never
    // chose the route, so the selection holds no mother scene.
    std::string mother = SceneManager::GetActiveScene().name();
    if (const std::string suffix = " MP"; mother.size() > suffix.size() && mother.ends_with(suffix))
        mother.resize(mother.size() - suffix.size());
    auto world = RouteWorld::ForMotherScene(mother);
    const float limit = gc->speedChecker ? static_cast<float>(gc->speedChecker->maximumSpeedLimit) : 50.f;
    auto* pilot = gameObject()->AddComponent<vehicle::Autopilot>();
    pilot->controls = gc->carUiMobileBtns ? gc->carUiMobileBtns.get() : FindObjectOfType<vehicle::MobileControls>();
    // No passengers in a race: the stops are driven through.
    pilot->setDoor = [](bool) {};
    pilot->doorUsable = [] { return true; };
    pilot->passengersDone = [] { return true; };
    pilot->Begin(world->OutboundPath(limit));
    autopilot = pilot;
    driving_ = true;
}

void RaceDriver::Update() {
    if (driving_) return;
    auto* gc = GameController::instance.get();
    auto* ui = gc ? gc->gameUIController.get() : nullptr;
    const bool ready = GlobalData::busSpawned && gc && gc->inGameMenuController && gc->inGameMenuController->targetedVehicle &&
                       ui && ui->busStartBtn && ui->busStartBtn->CanBeUsed();
    if (ready && Finger::Tap(ui->busStartBtn->gameObject())) Begin();
}

std::string RaceDriver::Result() {
    auto* r = RacerPositionController::instance.get();
    if (!r || !r->finished || !r->positionText || r->positionText->text.empty()) return {};
    return "Race finished: place " + r->positionText->text + "\n";
}

void RegisterRaceScriptCommands() {
    InputScript::Register(
        "race", "race [SECONDS]",
        "drives the own bus of the race on screen with the autopilot to the finish and prints the place shown "
        "(default limit 1800 game seconds)",
        [](const ScriptCommand& cmd, InputScript& script) -> InputScript::Step {
            std::ostream* out = &script.out();
            if (cmd.args.size() > 1) throw ScriptError("race takes at most one argument");
            const double limit = InputScript::ParseSeconds(cmd, 0, 1800);
            auto start = std::make_shared<double>(-1);
            return [start, limit, out]() -> StepStatus {
                if (*start < 0) *start = Time::time;
                if (!GameController::instance) return StepStatus::Failed("no race scene is on screen");
                RaceDriver::Attach();
                if (std::string r = RaceDriver::Result(); !r.empty()) {
                    *out << r;
                    out->flush();
                    return StepStatus::Done();
                }
                if (Time::time - *start > limit) {
                    std::string where = "no bus driving yet";
                    if (auto* d = GameController::instance->GetComponent<RaceDriver>(); d && d->autopilot)
                        where = std::string("autopilot ") + d->autopilot->PhaseName() + " at " +
                                std::to_string(static_cast<int>(d->autopilot->progress())) + " of " +
                                std::to_string(static_cast<int>(d->autopilot->path().Length())) + " m";
                    return StepStatus::Failed("the race did not end in " + std::to_string(static_cast<int>(limit)) + " s: " + where);
                }
                if (AdOnScreen()) TapClose();
                return StepStatus::Running();
            };
        });
}

}  // namespace game
