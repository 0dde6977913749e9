/*
 * Lines up the active children of a group one after another along its axis. Arrange first fits the
 * group's own size if asked, then anchors each child, sets its cross size if asked and moves it to
 * a running cursor. LengthOf and ContentLength call each other, so nested fitting groups on the
 * same axis are summed from the innermost up. Values are written only when they differ, since each
 * size, anchor or pivot setter revisits the rects below it.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

void SetIfChanged(RectTransform* rt, Vector2 anchor, Vector2 pivot) {
    if (rt->anchorMin() != anchor) rt->set_anchorMin(anchor);
    if (rt->anchorMax() != anchor) rt->set_anchorMax(anchor);
    if (rt->pivot() != pivot) rt->set_pivot(pivot);
}

}  // namespace

float LayoutGroup::LengthOf(const RectTransform* child) const {
    // A nested group that fits its content is as long as its own children need, even before
    // its own turn to arrange them this frame.
    if (auto* inner = child->GetComponent<LayoutGroup>(); inner && inner->enabled() && inner->fitContent &&
                                                          inner->vertical_ == vertical_)
        return inner->ContentLength();
    return vertical_ ? child->sizeDelta().y : child->sizeDelta().x;
}

// With padding 10, spacing 8 and children of 30 and 40, the length is 20 + 30 + 8 + 40 = 98.
float LayoutGroup::ContentLength() const {
    float length = 2 * padding;
    int placed = 0;
    for (Transform* t : transform()->children()) {
        auto* rt = t->gameObject()->GetComponent<RectTransform>();
        if (!rt || !t->gameObject()->activeSelf()) continue;
        length += LengthOf(rt) + (placed++ > 0 ? spacing : 0.f);
    }
    return length;
}

void LayoutGroup::Arrange() {
    auto* self = GetComponent<RectTransform>();
    if (!self) return;
    if (fitContent) {
        const float length = ContentLength();
        Vector2 size = self->sizeDelta();
        if ((vertical_ ? size.y : size.x) != length) {
            (vertical_ ? size.y : size.x) = length;
            self->set_sizeDelta(size);
        }
    }
    // Columns start at the top edge, rows at the left edge.
    const Vector2 anchor = vertical_ ? Vector2(0.5f, 1.f) : Vector2(0.f, 0.5f);
    const float across = vertical_ ? self->rect().width : self->rect().height;
    float cursor = padding;
    for (Transform* t : transform()->children()) {
        auto* rt = t->gameObject()->GetComponent<RectTransform>();
        if (!rt || !t->gameObject()->activeSelf()) continue;
        // With both anchors on one point the size delta is the child's full size, and with the
        // pivot there too the anchored position is its leading edge.
        SetIfChanged(rt, anchor, anchor);
        // A row in a column that fits its content keeps the width its content needs.
        auto* inner = rt->GetComponent<LayoutGroup>();
        const auto* element = rt->GetComponent<LayoutElement>();
        // An inner group that fits its content sets this same size itself; without the exception
        // the two would overwrite each other every frame.
        const bool ownSize = (inner && inner->enabled() && inner->fitContent && inner->vertical_ != vertical_) ||
                             (element && element->keepSize);
        if (controlChildSize && !ownSize) {
            Vector2 size = rt->sizeDelta();
            if ((vertical_ ? size.x : size.y) != across) {
                (vertical_ ? size.x : size.y) = across;
                rt->set_sizeDelta(size);
            }
        }
        const float length = LengthOf(rt);
        Vector2 at = rt->anchoredPosition();
        // Y grows upwards: with padding 10 and spacing 8, a first child 30 long sits at -10 and
        // the next at -48.
        if (vertical_) at.y = -cursor;
        else at.x = cursor;
        if (at != rt->anchoredPosition()) rt->set_anchoredPosition(at);
        cursor += length + spacing;
    }
}

}  // namespace engine
