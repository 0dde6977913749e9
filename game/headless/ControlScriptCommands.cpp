#include "game/headless/ControlScriptCommands.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Finger.h"
#include "engine/ui/RectTransform.h"
#include "game/headless/FingerPress.h"
#include "game/headless/InputScript.h"
#include "packages/vehicle/MobileControls.h"
#include "packages/vehicle/SteeringWheel.h"

namespace game {

namespace {

double Number(const ScriptCommand& cmd, size_t index) {
    try {
        size_t used = 0;
        double v = std::stod(cmd.args.at(index), &used);
        if (used == cmd.args[index].size() && std::isfinite(v)) return v;
    } catch (const std::exception&) {
    }
    throw ScriptError(cmd.name + ": \"" + (index < cmd.args.size() ? cmd.args[index] : "") + "\" is not a number");
}

engine::Vector2 CentreOf(engine::GameObject* go) {
    if (auto* rt = go->GetComponent<engine::RectTransform>()) {
        engine::Rect r = engine::CanvasLayout::ScreenRect(rt);
        return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }
    return {};
}

// Holds a finger on the object at `path` for `seconds` of game time: pointer down where a finger
// would touch it (waiting while something stands in front of it), then up.
InputScript::Step Hold(std::string path, double seconds) {
    auto press = std::make_shared<FingerPress>(path);
    auto until = std::make_shared<double>(-1);
    return [=]() -> StepStatus {
        if (*until < 0) {
            if (StepStatus s = press->Poll(); s.state != StepStatus::State::Done) return s;
            *until = engine::Time::time + seconds;
            return StepStatus::Running();
        }
        engine::GameObject* go = press->pressed();
        if (go && engine::Time::time < *until) return StepStatus::Running();
        if (go) engine::Finger::Up(go, press->at());
        return StepStatus::Done();
    };
}

// A finger put down where it would touch the area at `path` (waiting while something stands in
// front of it), moved sideways by `pixels` a little each frame, then lifted.
InputScript::Step Swipe(std::string path, float pixels) {
    auto press = std::make_shared<FingerPress>(path);
    auto moved = std::make_shared<float>(0.f);
    auto at = std::make_shared<engine::Vector2>();
    return [=]() -> StepStatus {
        if (!press->pressed()) {
            if (StepStatus s = press->Poll(); s.state != StepStatus::State::Done) return s;
            *at = press->at();
            return StepStatus::Running();
        }
        engine::GameObject* go = press->pressed();
        engine::EventSystem* events = engine::EventSystem::current();
        if (!go || !events) return StepStatus::Failed(path + " went away under the finger");
        const float step = 12.f;
        if (std::fabs(*moved) < std::fabs(pixels)) {
            float d = std::copysign(std::min(step, std::fabs(pixels) - std::fabs(*moved)), pixels);
            *moved += d;
            at->x += d;
            events->Drag(go, *at);
            return StepStatus::Running();
        }
        engine::Finger::Up(go, *at);
        return StepStatus::Done();
    };
}

vehicle::MobileControls* Controls() { return engine::FindObjectOfType<vehicle::MobileControls>(); }

}  // namespace

void RegisterControlScriptCommands() {
    InputScript::Register(
        "hold", "hold PATH SECONDS", "holds a finger on the control at PATH (a pedal, a button) for SECONDS of game time",
        [](const ScriptCommand& cmd, InputScript&) -> InputScript::Step {
            if (cmd.args.size() != 2) throw ScriptError("hold takes a path and seconds");
            double seconds = Number(cmd, 1);
            if (seconds < 0) throw ScriptError("hold: the seconds cannot be negative");
            return Hold(cmd.args[0], seconds);
        });

    InputScript::Register(
        "swipe", "swipe PATH PIXELS",
        "puts a finger on the area at PATH and moves it PIXELS sideways (positive to the right), a little each frame",
        [](const ScriptCommand& cmd, InputScript&) -> InputScript::Step {
            if (cmd.args.size() != 2) throw ScriptError("swipe takes a path and pixels");
            return Swipe(cmd.args[0], static_cast<float>(Number(cmd, 1)));
        });

    InputScript::Register(
        "tilt", "tilt VALUE", "tilts the device sideways, -1 fully left to 1 fully right (0 levels it)",
        [](const ScriptCommand& cmd, InputScript&) -> InputScript::Step {
            if (cmd.args.size() != 1) throw ScriptError("tilt takes one value");
            double v = Number(cmd, 0);
            if (v < -1 || v > 1) throw ScriptError("tilt: the value goes from -1 to 1");
            float tilt = static_cast<float>(v);
            return [tilt]() -> StepStatus {
                vehicle::MobileControls* c = Controls();
                if (!c) return StepStatus::Failed("no driving controls are shown");
                c->tilt = tilt;
                return StepStatus::Done();
            };
        });

    InputScript::Register(
        "wheel", "wheel DEGREES SECONDS",
        "turns the on-screen steering wheel by DEGREES (positive clockwise) and holds it for SECONDS of game time",
        [](const ScriptCommand& cmd, InputScript&) -> InputScript::Step {
            if (cmd.args.size() != 2) throw ScriptError("wheel takes degrees and seconds");
            float degrees = static_cast<float>(Number(cmd, 0));
            double seconds = Number(cmd, 1);
            if (seconds < 0) throw ScriptError("wheel: the seconds cannot be negative");
            auto until = std::make_shared<double>(-1);
            auto wheel = std::make_shared<engine::Ref<vehicle::SteeringWheel>>();
            auto pressedAt = std::make_shared<engine::Ref<engine::GameObject>>();
            return [=]() -> StepStatus {
                engine::EventSystem* events = engine::EventSystem::current();
                if (*until < 0) {
                    vehicle::MobileControls* c = Controls();
                    vehicle::SteeringWheel* w = c ? c->steeringWheel.get() : nullptr;
                    if (!w || !w->gameObject()->activeInHierarchy()) return StepStatus::Failed("no steering wheel is shown");
                    if (!events) return StepStatus::Failed("no event system takes the finger");
                    // A finger on the rim above the centre, dragged round in small steps.
                    engine::Vector2 centre = CentreOf(w->gameObject());
                    float radius = 60.f, at = 90.f;
                    auto rim = [&](float deg) {
                        float rad = deg * engine::Mathf::Deg2Rad;
                        return centre + engine::Vector2{std::cos(rad), std::sin(rad)} * radius;
                    };
                    std::string why;
                    engine::GameObject* down = engine::Finger::Down(w->gameObject(), rim(at), &why);
                    if (!down) return StepStatus::Failed("the steering wheel: " + why);
                    int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(degrees) / 30.f)));
                    for (int i = 1; i <= steps; ++i) events->Drag(down, rim(at - degrees * i / steps));
                    *wheel = w;
                    *pressedAt = down;
                    *until = engine::Time::time + seconds;
                    return StepStatus::Running();
                }
                vehicle::SteeringWheel* w = wheel->get();
                if (w && engine::Time::time < *until) return StepStatus::Running();
                if (w && pressedAt->get()) engine::Finger::Up(pressedAt->get(), CentreOf(w->gameObject()));
                return StepStatus::Done();
            };
        });
}

}  // namespace game
