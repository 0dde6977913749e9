/*
 * Keeps a normalised scroll position and moves the content to match it. A drag is turned into a
 * new position, and a changed position places the content before handlers hear of it. An axis that
 * is switched off, or whose content fits the view, is not moved.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void ScrollRect::set_normalizedPosition(Vector2 p) {
    auto keep = [](float v, float old) { return std::isnan(v) ? old : Mathf::Clamp01(v); };
    Vector2 next{keep(p.x, position_.x), keep(p.y, position_.y)};
    // An unchanged position places nothing, so after a resize PlaceContent has to be called
    // directly.
    if (next == position_) return;
    position_ = next;
    PlaceContent();
    onValueChanged.Invoke(position_);
}

void ScrollRect::PlaceContent() {
    RectTransform* c = content.get();
    auto* view = GetComponent<RectTransform>();
    if (!c || !view) return;
    Rect v = CanvasLayout::ScreenRect(view), r = CanvasLayout::ScreenRect(c);
    Vector3 move;
    // With a view of 100, content of 300 and position 0.5, the content's left edge goes 100 left
    // of the view's.
    if (horizontal && r.width > v.width) move.x = v.xMin() - position_.x * (r.width - v.width) - r.xMin();
    if (vertical && r.height > v.height) move.y = v.yMax() + (1.f - position_.y) * (r.height - v.height) - r.yMax();
    if (move.x != 0 || move.y != 0) c->transform()->set_position(c->transform()->position() + move);
}

void ScrollRect::Drag(Vector2 d) {
    RectTransform* c = content.get();
    auto* view = GetComponent<RectTransform>();
    if (!c || !view) return;
    Rect v = CanvasLayout::ScreenRect(view), r = CanvasLayout::ScreenRect(c);
    Vector2 next = position_;
    // Dragging right lowers the position: 20 pixels over an excess of 200 take off 0.1.
    if (horizontal && r.width > v.width) next.x -= d.x / (r.width - v.width);
    if (vertical && r.height > v.height) next.y -= d.y / (r.height - v.height);
    set_normalizedPosition(next);
}

}  // namespace engine
