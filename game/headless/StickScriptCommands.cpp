#include "game/headless/StickScriptCommands.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Finger.h"
#include "engine/ui/RectTransform.h"
#include "game/headless/FingerPress.h"
#include "game/headless/InputScript.h"

namespace game {

namespace {

float Fraction(const ScriptCommand& cmd, size_t index) {
    double v = 0;
    try {
        size_t used = 0;
        v = std::stod(cmd.args.at(index), &used);
        if (used != cmd.args[index].size() || !std::isfinite(v)) throw std::invalid_argument("no number");
    } catch (const std::exception&) {
        throw ScriptError(cmd.name + ": \"" + (index < cmd.args.size() ? cmd.args[index] : "") + "\" is not a number");
    }
    if (v < -1 || v > 1) throw ScriptError(cmd.name + ": the stick goes from -1 to 1");
    return static_cast<float>(v);
}

// The pad's centre and half its size, in screen pixels.
bool PadOf(engine::GameObject* go, engine::Vector2& centre, engine::Vector2& half) {
    auto* rt = go->GetComponent<engine::RectTransform>();
    if (!rt) return false;
    engine::Rect r = engine::CanvasLayout::ScreenRect(rt);
    centre = {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    half = {r.width * 0.5f, r.height * 0.5f};
    return true;
}

}  // namespace

void RegisterStickScriptCommands() {
    InputScript::Register(
        "stick", "stick PATH X Y SECONDS",
        "puts a finger on the joystick at PATH, pushes it X across and Y up (each -1 to 1, 1 at the pad's edge) "
        "and holds it for SECONDS of game time",
        [](const ScriptCommand& cmd, InputScript&) -> InputScript::Step {
            if (cmd.args.size() != 4) throw ScriptError("stick takes a path, X, Y and seconds");
            const std::string path = cmd.args[0];
            const float x = Fraction(cmd, 1), y = Fraction(cmd, 2);
            const double seconds = InputScript::ParseSeconds(cmd, 3, 0);
            // The finger lands on the pad's centre, then moves out to the push.
            auto press = std::make_shared<FingerPress>(path, [](engine::GameObject* go) -> std::optional<engine::Vector2> {
                engine::Vector2 centre, half;
                if (!PadOf(go, centre, half)) return std::nullopt;
                return centre;
            });
            auto until = std::make_shared<double>(-1);
            auto at = std::make_shared<engine::Vector2>();
            return [=]() -> StepStatus {
                if (*until < 0) {
                    if (StepStatus s = press->Poll(); s.state != StepStatus::State::Done) return s;
                    engine::Vector2 centre, half;
                    PadOf(press->target(), centre, half);
                    // Screen y grows upwards, as the stick's does.
                    *at = centre + engine::Vector2{x * half.x, y * half.y};
                    if (engine::EventSystem* events = engine::EventSystem::current()) events->Drag(press->pressed(), *at);
                    *until = engine::Time::time + seconds;
                    return StepStatus::Running();
                }
                engine::GameObject* go = press->pressed();
                if (go && engine::Time::time < *until) return StepStatus::Running();
                if (go) engine::Finger::Up(go, *at);
                return StepStatus::Done();
            };
        });
}

}  // namespace game
