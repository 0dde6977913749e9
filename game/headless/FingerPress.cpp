#include "game/headless/FingerPress.h"

#include <utility>

#include "engine/ui/CanvasLayout.h"
#include "engine/ui/Finger.h"

namespace game {

FingerPress::FingerPress(std::string path, Where where) : path_(std::move(path)), where_(std::move(where)) {}

StepStatus FingerPress::Poll() {
    if (start_ < 0) start_ = InputScript::RealNow();
    engine::GameObject* go = InputScript::FindActive(path_);
    std::string why = "no shown object at " + path_;
    engine::GameObject* down = nullptr;
    std::optional<engine::Vector2> point;
    if (go && !where_) {
        down = engine::Finger::Down(go, &why);
        point = engine::CanvasLayout::TouchPoint(go);
    } else if (go) {
        point = where_(go);
        down = point ? engine::Finger::Down(go, *point, &why) : nullptr;
    }
    if (!down) {
        if (InputScript::RealNow() - start_ > InputScript::widgetLimitSeconds)
            return StepStatus::Failed(go ? path_ + ": " + why : why);
        return StepStatus::Running();
    }
    pressed_ = down;
    target_ = go;
    at_ = point.value_or(engine::Vector2{});
    return StepStatus::Done();
}

}  // namespace game
