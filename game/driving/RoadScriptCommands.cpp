#include "game/driving/RoadScriptCommands.h"

#include <memory>
#include <ostream>
#include <string>

#include "game/headless/InputScript.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"

namespace game {

void RegisterRoadScriptCommands() {
    InputScript::Register(
        "fuel", "fuel [PERCENT]",
        "prints the bus's tank in percent; with PERCENT (0 to 100) sets the tank to it first",
        [](const ScriptCommand& cmd, InputScript& script) -> InputScript::Step {
            if (cmd.args.size() > 1) throw ScriptError("fuel takes at most one argument");
            double percent = -1;
            if (!cmd.args.empty()) {
                percent = InputScript::ParseSeconds(cmd, 0, -1);
                if (percent < 0 || percent > 100) throw ScriptError("fuel takes a percent from 0 to 100");
            }
            std::ostream* out = &script.out();
            return [percent, out]() -> StepStatus {
                auto* v = vehicle::VehicleManager::activePlayerVehicle();
                if (!v || v->fuelTankCapacity <= 0.f) return StepStatus::Failed("no bus on the road");
                if (percent >= 0) v->fuelTank = v->fuelTankCapacity * static_cast<float>(percent) / 100.f;
                *out << "fuel " << static_cast<int>(v->fuelTank / v->fuelTankCapacity * 100.f + 0.5f) << "%\n";
                return StepStatus::Done();
            };
        });
}

}  // namespace game
