#include "engine/ui/CanvasLayout.h"

#include <algorithm>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainLoop.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

namespace {

void Collect(Transform* t, std::vector<Graphic*>& out) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf()) return;
    for (Graphic* g : go->GetComponents<Graphic>())
        if (g->enabled()) out.push_back(g);
    for (Transform* ch : t->children()) Collect(ch, out);
}

Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

}  // namespace

Rect CanvasLayout::ScreenRect(const RectTransform* rt) {
    if (!rt) return {};
    Canvas* canvas = rt->GetComponentInParent<Canvas>();
    Vector3 centre = canvas ? canvas->rootCanvas()->transform()->position() : Vector3::zero();
    Rect local = rt->rect();
    Vector3 a = rt->transform()->TransformPoint({local.xMin(), local.yMin(), 0});
    Vector3 b = rt->transform()->TransformPoint({local.xMax(), local.yMax(), 0});
    float half_w = static_cast<float>(Screen::width) * 0.5f, half_h = static_cast<float>(Screen::height) * 0.5f;
    float x0 = std::min(a.x, b.x) - centre.x + half_w, x1 = std::max(a.x, b.x) - centre.x + half_w;
    float y0 = std::min(a.y, b.y) - centre.y + half_h, y1 = std::max(a.y, b.y) - centre.y + half_h;
    return {x0, y0, x1 - x0, y1 - y0};
}

std::vector<Canvas*> CanvasLayout::RootCanvases() {
    std::vector<Canvas*> roots;
    for (Canvas* c : FindObjectsOfType<Canvas>())
        if (c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

std::vector<Graphic*> CanvasLayout::DrawOrder(Canvas* root) {
    std::vector<Graphic*> out;
    if (root) Collect(root->transform(), out);
    return out;
}

namespace {

// The screen cut down to the viewports of the scroll views above `t`.
Rect ClipAbove(const Transform* t) {
    Rect clip{0, 0, static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
    for (t = t->parent(); t; t = t->parent())
        if (auto* scroll = t->gameObject()->GetComponent<ScrollRect>(); scroll && scroll->enabled())
            if (auto* rt = t->gameObject()->GetComponent<RectTransform>()) clip = Intersect(clip, CanvasLayout::ScreenRect(rt));
    return clip;
}

}  // namespace

Rect CanvasLayout::ClipRect(const Graphic* graphic) { return ClipAbove(graphic->transform()); }

GameObject* CanvasLayout::Raycast(Vector2 p) {
    auto roots = RootCanvases();
    for (auto c = roots.rbegin(); c != roots.rend(); ++c) {
        auto graphics = DrawOrder(*c);
        for (auto g = graphics.rbegin(); g != graphics.rend(); ++g) {
            Graphic* gr = *g;
            if (!gr->raycastTarget || !EventSystem::IsRaycastTarget(gr->gameObject())) continue;
            if (ScreenRect(gr->rectTransform()).Contains(p) && ClipRect(gr).Contains(p)) return gr->gameObject();
        }
    }
    return nullptr;
}

bool CanvasLayout::IsWithin(const GameObject* hit, const GameObject* target) {
    if (!hit || !target) return false;
    for (const Transform* t = hit->transform(); t; t = t->parent())
        if (t->gameObject() == target) return true;
    return false;
}

std::optional<Vector2> CanvasLayout::TouchPoint(const GameObject* target) {
    auto* rt = target ? target->GetComponent<RectTransform>() : nullptr;
    if (!rt) return std::nullopt;
    Rect shown = Intersect(ScreenRect(rt), ClipAbove(target->transform()));
    if (shown.width <= 0 || shown.height <= 0) return std::nullopt;
    return Vector2{shown.x + shown.width * 0.5f, shown.y + shown.height * 0.5f};
}

std::vector<Rect> CanvasLayout::OptionRows(const Dropdown* d) {
    std::vector<Rect> rows;
    auto* rt = d ? d->GetComponent<RectTransform>() : nullptr;
    if (!rt) return rows;
    Rect r = ScreenRect(rt);
    const float n = static_cast<float>(d->options.size());
    const bool above = r.yMin() - r.height * n < 0 && r.yMax() + r.height * n <= static_cast<float>(Screen::height);
    for (std::size_t i = 0; i < d->options.size(); ++i) {
        float k = static_cast<float>(i);
        rows.push_back({r.x, above ? r.yMax() + r.height * (n - 1 - k) : r.yMin() - r.height * (k + 1), r.width, r.height});
    }
    return rows;
}

namespace {

// The screen size the canvases stand laid out for; none until the first canvas after a reset.
std::optional<Resolution>& LaidOutFor() {
    static std::optional<Resolution> size;
    return size;
}

}  // namespace

bool CanvasLayout::FollowScreen() {
    auto& laid = LaidOutFor();
    if (!laid) {
        laid = Screen::currentResolution();
        return false;
    }
    if (laid->width == Screen::width && laid->height == Screen::height) return false;
    int w = Screen::width, h = Screen::height;
    Screen::width = laid->width;
    Screen::height = laid->height;
    ResizeScreen(w, h);
    return true;
}

void CanvasLayout::WatchScreen() {
    if (!LaidOutFor()) LaidOutFor() = Screen::currentResolution();
    MainLoop::AddHook(LoopStage::EndOfFrame, "canvas screen size", 0, [](float) { FollowScreen(); });
    MainLoop::AddResetHook("canvas screen size", [] { LaidOutFor().reset(); });
}

void CanvasLayout::ResizeScreen(int width, int height) {
    LaidOutFor() = Resolution{width, height};
    std::vector<std::pair<RectTransform*, Vector2>> keep;
    for (RectTransform* rt : FindObjectsOfType<RectTransform>(true)) keep.emplace_back(rt, rt->anchoredPosition());
    Screen::width = width;
    Screen::height = height;
    // Scalers take the new size now, not at their next update, so nothing drifts in between.
    for (CanvasScaler* s : FindObjectsOfType<CanvasScaler>())
        if (s->enabled()) s->Apply();
    for (auto& [rt, pos] : keep) rt->set_anchoredPosition(pos);
}

}  // namespace engine
