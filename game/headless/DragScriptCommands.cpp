#include "game/headless/DragScriptCommands.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Finger.h"
#include "game/headless/InputScript.h"

namespace game {

namespace {

float Pixels(const ScriptCommand& cmd, size_t index) {
    try {
        size_t used = 0;
        double v = std::stod(cmd.args.at(index), &used);
        if (used == cmd.args[index].size() && std::isfinite(v) && std::fabs(v) <= 100000) return static_cast<float>(v);
    } catch (const std::exception&) {
    }
    throw ScriptError(cmd.name + ": \"" + (index < cmd.args.size() ? cmd.args[index] : "") + "\" is not a number of pixels");
}

// How far the finger moves in one frame: a quick but visible drag.
constexpr float kStepPixels = 12.f;

}  // namespace

void RegisterDragScriptCommands() {
    InputScript::Register(
        "drag", "drag PATH DX DY",
        "puts a finger where it would touch the object at PATH (waiting while something covers it), moves it DX "
        "right and DY up in screen pixels, a little each frame, and lifts it",
        [](const ScriptCommand& cmd, InputScript&) -> InputScript::Step {
            if (cmd.args.size() != 3) throw ScriptError("drag takes a path, DX and DY");
            const std::string path = cmd.args[0];
            const engine::Vector2 delta{Pixels(cmd, 1), Pixels(cmd, 2)};
            const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
            const int steps = std::max(1, static_cast<int>(std::ceil(length / kStepPixels)));
            auto start = std::make_shared<double>(-1);
            auto done = std::make_shared<int>(-1);  // steps moved; -1 before the finger is down
            auto from = std::make_shared<engine::Vector2>();
            auto pressed = std::make_shared<engine::Ref<engine::GameObject>>();
            return [=]() -> StepStatus {
                if (*start < 0) *start = InputScript::RealNow();
                engine::EventSystem* events = engine::EventSystem::current();
                if (*done < 0) {
                    engine::GameObject* go = InputScript::FindActive(path);
                    engine::Reach reach;
                    reach.why = "no shown object at " + path;
                    if (go) reach = engine::Finger::At(go);
                    if (!reach.reached || !events) {
                        if (InputScript::RealNow() - *start > InputScript::widgetLimitSeconds) {
                            std::string why = !reach.reached ? reach.why : "no event system takes the finger";
                            return StepStatus::Failed(go ? path + ": " + why : why);
                        }
                        return StepStatus::Running();
                    }
                    // The finger lands on what the hit test found; the drag goes to whoever
                    // handles it from there up, as a pointer's would.
                    events->PointerDown(reach.hit, reach.point);
                    events->BeginDrag(reach.hit, reach.point);
                    *pressed = reach.hit;
                    *from = reach.point;
                    *done = 0;
                    return StepStatus::Running();
                }
                engine::GameObject* go = pressed->get();
                if (!go || !events) return StepStatus::Failed(path + " went away under the finger");
                const engine::Vector2 at = *from + delta * (static_cast<float>(*done + 1) / static_cast<float>(steps));
                const bool moved = events->Drag(go, at);
                if (!moved && *done == 0) {
                    events->EndDrag(go, at);
                    engine::Finger::Up(go, at);
                    return StepStatus::Failed(path + ": it does not move under a finger");
                }
                if (++*done < steps) return StepStatus::Running();
                events->EndDrag(go, at);
                engine::Finger::Up(go, at);
                return StepStatus::Done();
            };
        });
}

}  // namespace game
