#include "game/driving/DriveScriptCommands.h"

#include <memory>
#include <ostream>

#include "game/ads/AdScriptCommands.h"
#include "game/driving/GameController.h"
#include "game/driving/GameUIController.h"
#include "game/driving/SettingsQIRO.h"
#include "game/driving/TripDriver.h"
#include "game/headless/InputScript.h"

namespace game {

namespace {

// Frames run per poll while nothing waits on the network: a trip is long in game time.
constexpr int kFramesPerPoll = 240;

}  // namespace

void RegisterDriveScriptCommands() {
    InputScript::Register(
        "drive", "drive [SECONDS]",
        "drives the career trip on screen with the autopilot to its end (default limit 7200 game seconds)",
        [](const ScriptCommand& cmd, InputScript& script) -> InputScript::Step {
            std::ostream* out = &script.out();
            if (cmd.args.size() > 1) throw ScriptError("drive takes at most one argument");
            const double limit = InputScript::ParseSeconds(cmd, 0, 7200);
            struct State {
                double startGame = -1;
                bool attached = false;
                bool printed = false;
                std::string result;
                std::string menu = "Menu";
            };
            auto st = std::make_shared<State>();
            return [st, limit, out]() -> StepStatus {
                if (st->startGame < 0) st->startGame = engine::Time::time;
                auto* gc = GameController::instance.get();
                if (!st->attached) {
                    if (!gc) return StepStatus::Failed("no route scene is on screen");
                    TripDriver::Attach();
                    if (gc->settingsQIRO) st->menu = gc->settingsQIRO->menuSceneName;
                    st->attached = true;
                }
                if (gc && gc->rideAborted()) return StepStatus::Failed("the ride could not be driven");
                if (gc && !st->printed) {
                    std::string r = TripDriver::TripResult();
                    if (r != "no trip result yet") st->result = r;
                }
                if (!gc && !st->result.empty() && engine::SceneManager::GetActiveScene().name() == st->menu) {
                    *out << st->result;
                    out->flush();
                    st->printed = true;
                    return StepStatus::Done();
                }
                if (engine::Time::time - st->startGame > limit)
                    return StepStatus::Failed("the trip did not end in " + std::to_string(static_cast<int>(limit)) +
                                              " s: " + TripDriver::Progress());
                if (AdOnScreen()) {
                    TapClose();
                    return StepStatus::Running();
                }
                // Web answers arrive on the frames the runner steps; the rest may run quicker.
                // The popup is read between polls, so the quick frames stop once the trip is paid.
                auto paid = [] {
                    auto* hub = GameController::instance.get();
                    return !hub || (hub->gameUIController && hub->gameUIController->tripPaid());
                };
                for (int i = 0; i < kFramesPerPoll && st->result.empty() && !paid() && !engine::MainLoop::HasPosted() &&
                                !AdOnScreen();
                     ++i)
                    engine::MainLoop::Step();
                return StepStatus::Running();
            };
        });
}

}  // namespace game
