/*
 * Derives a UI object's rectangle from its parent's rect, its anchors, size delta and pivot, and
 * ties its anchored position to the Transform's local position. Sizes are computed on demand by
 * walking up through parentRect to a root canvas or an object without a parent rect; nothing is
 * cached. Since the stored position is local, changing a layout value would shift anchored
 * positions here and below, so the setters of those values go through Relayout.
 */
#include "engine/ui/RectTransform.h"

#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

bool IsRootCanvas(const RectTransform* rt) {
    Canvas* c = rt->GetComponent<Canvas>();
    return c && c->isRootCanvas();
}

void CollectBelow(RectTransform* rt, std::vector<std::pair<RectTransform*, Vector2>>& out) {
    // A child without a RectTransform ends the descent: rects directly under it have no parent
    // rect, so no change above alters their anchor reference.
    for (Transform* ch : rt->transform()->children())
        if (auto* c = ch->gameObject()->GetComponent<RectTransform>()) {
            out.emplace_back(c, c->anchoredPosition());
            CollectBelow(c, out);
        }
}

}  // namespace

RectTransform* RectTransform::parentRect() const {
    Transform* p = transform()->parent();
    return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::rect() const {
    Vector2 size;
    if (IsRootCanvas(this)) {
        float scale = GetComponent<Canvas>()->scaleFactor;
        // Written as a negation so that NaN falls back to 1 as well as zero and negative scales.
        if (!(scale > 0.f)) scale = 1.f;
        size = {static_cast<float>(Screen::width) / scale, static_cast<float>(Screen::height) / scale};
    } else {
        Rect p = parentRect() ? parentRect()->rect() : Rect{};
        // A parent 800 wide, anchors 0 and 1 and a size delta of -20 give a width of 780.
        size = {p.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
                p.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
    }
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference() const {
    Rect p = parentRect() ? parentRect()->rect() : Rect{};
    // In a parent 800 wide with pivot 0.5, both anchors at 0 give -400, its left edge; anchors 0
    // and 1 with an own pivot of 0.5 give 0.
    return {p.x + p.width * (anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x),
            p.y + p.height * (anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y)};
}

Vector2 RectTransform::anchoredPosition() const {
    Vector3 lp = transform()->localPosition();
    Vector2 ref = AnchorReference();
    return {lp.x - ref.x, lp.y - ref.y};
}

void RectTransform::set_anchoredPosition(Vector2 v) {
    Vector2 ref = AnchorReference();
    Vector3 lp = transform()->localPosition();
    transform()->set_localPosition({ref.x + v.x, ref.y + v.y, lp.z});
}

template <class F>
void RectTransform::Relayout(F&& change) {
    // Positions must be read before the change, while the old anchor references still hold.
    std::vector<std::pair<RectTransform*, Vector2>> keep{{this, anchoredPosition()}};
    CollectBelow(this, keep);
    change();
    for (auto& [rt, pos] : keep) rt->set_anchoredPosition(pos);
}

void RectTransform::set_sizeDelta(Vector2 v) { Relayout([&] { sizeDelta_ = v; }); }

void RectTransform::FillParent() {
    set_anchorMin({0, 0});
    set_anchorMax({1, 1});
    set_sizeDelta({0, 0});
    set_anchoredPosition({0, 0});
}
void RectTransform::set_anchorMin(Vector2 v) { Relayout([&] { anchorMin_ = v; }); }
void RectTransform::set_anchorMax(Vector2 v) { Relayout([&] { anchorMax_ = v; }); }
void RectTransform::set_pivot(Vector2 v) { Relayout([&] { pivot_ = v; }); }

Vector2 RectTransform::offsetMin() const {
    Vector2 a = anchoredPosition();
    return {a.x - sizeDelta_.x * pivot_.x, a.y - sizeDelta_.y * pivot_.y};
}

Vector2 RectTransform::offsetMax() const {
    Vector2 a = anchoredPosition();
    return {a.x + sizeDelta_.x * (1 - pivot_.x), a.y + sizeDelta_.y * (1 - pivot_.y)};
}

void RectTransform::set_offsetMin(Vector2 v) {
    Vector2 d = v - offsetMin();
    // On one axis, size 100 at position 0 with pivot 0.5 starts at -50; setting -30 gives d = 20,
    // size 80 and position 10, so the far edge stays at 50.
    Vector2 a = anchoredPosition();
    set_sizeDelta(sizeDelta_ - d);
    set_anchoredPosition({a.x + d.x * (1 - pivot_.x), a.y + d.y * (1 - pivot_.y)});
}

void RectTransform::set_offsetMax(Vector2 v) {
    Vector2 d = v - offsetMax();
    Vector2 a = anchoredPosition();
    set_sizeDelta(sizeDelta_ + d);
    set_anchoredPosition({a.x + d.x * pivot_.x, a.y + d.y * pivot_.y});
}

}  // namespace engine
