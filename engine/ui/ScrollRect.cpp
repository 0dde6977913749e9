#include "engine/ui/ScrollRect.h"

#include <cmath>

namespace engine {

void ScrollRect::set_normalizedPosition(Vector2 p) {
    auto keep = [](float v, float old) { return std::isnan(v) ? old : Mathf::Clamp01(v); };
    Vector2 next{keep(p.x, position_.x), keep(p.y, position_.y)};
    if (next == position_) return;
    position_ = next;
    onValueChanged.Invoke(position_);
}

}  // namespace engine
