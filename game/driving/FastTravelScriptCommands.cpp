#include "game/driving/FastTravelScriptCommands.h"

#include <memory>

#include "game/ads/AdScriptCommands.h"
#include "game/driving/GameController.h"
#include "game/driving/TripDriver.h"
#include "game/headless/InputScript.h"

namespace game {

void RegisterFastTravelScriptCommands() {
    InputScript::Register(
        "drive-until-scene", "drive-until-scene NAME [SECONDS]",
        "drives the career trip on screen with the autopilot until the scene NAME is loaded (default limit 600 game seconds)",
        [](const ScriptCommand& cmd, InputScript&) -> InputScript::Step {
            if (cmd.args.empty() || cmd.args.size() > 2) throw ScriptError("drive-until-scene takes a scene name and at most a limit");
            const std::string scene = cmd.args[0];
            const double limit = InputScript::ParseSeconds(cmd, 1, 600);
            auto start = std::make_shared<double>(-1);
            auto attached = std::make_shared<bool>(false);
            return [scene, limit, start, attached]() -> StepStatus {
                if (*start < 0) *start = engine::Time::time;
                if (engine::SceneManager::GetActiveScene().name() == scene && engine::SceneManager::GetActiveScene().isLoaded())
                    return StepStatus::Done();
                if (!*attached) {
                    if (!GameController::instance) return StepStatus::Failed("no route scene is on screen");
                    TripDriver::Attach();
                    *attached = true;
                }
                if (engine::Time::time - *start > limit)
                    return StepStatus::Failed(scene + " was not reached in " + std::to_string(static_cast<int>(limit)) +
                                              " s: " + TripDriver::Progress());
                if (AdOnScreen()) {
                    TapClose();
                    return StepStatus::Running();
                }
                engine::MainLoop::Step();
                return StepStatus::Running();
            };
        });
}

}  // namespace game
