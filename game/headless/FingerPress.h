#pragma once
// The first part of every script command that holds a finger on a control (hold, swipe, stick):
// find the shown object at a path and put a finger down on it where the window's pointer would
// land, through the same hit test, so a control behind an overlay is out of reach. It waits
// while the object is missing or covered and fails once that has lasted the widget time limit.
//
//   auto press = std::make_shared<FingerPress>(path);
//   // in the step, each frame until the finger is down:
//   if (StepStatus s = press->Poll(); s.state != StepStatus::State::Done) return s;
#include <functional>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "game/headless/InputScript.h"

namespace game {

class FingerPress {
public:
    // Where on the object the finger lands, in screen pixels; nothing when it cannot land on it
    // this frame. Unset: the object's touch point.
    using Where = std::function<std::optional<engine::Vector2>(engine::GameObject*)>;

    explicit FingerPress(std::string path, Where where = {});

    // One try, in one frame: Done once the finger is down, Running while it waits, Failed (naming
    // what stands in the way) after InputScript::widgetLimitSeconds of real time since the first try.
    StepStatus Poll();

    engine::GameObject* pressed() const { return pressed_.get(); }  // what the finger pressed
    engine::GameObject* target() const { return target_.get(); }    // the object at the path
    engine::Vector2 at() const { return at_; }                      // where it went down

private:
    std::string path_;
    Where where_;
    double start_ = -1;
    engine::Ref<engine::GameObject> pressed_, target_;
    engine::Vector2 at_;
};

}  // namespace game
