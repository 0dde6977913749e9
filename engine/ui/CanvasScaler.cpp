#include "engine/ui/CanvasScaler.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

float CanvasScaler::ComputeScaleFactor() const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0.f ? scaleFactor : 1.f;
    float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
    // Guards the divisions and logarithms below against zero or negative sizes.
    if (!(w > 0.f && h > 0.f && referenceResolution.x > 0.f && referenceResolution.y > 0.f)) return 1.f;
    float sx = w / referenceResolution.x, sy = h / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand: return std::min(sx, sy);
        case ScreenMatchMode::Shrink: return std::max(sx, sy);
        case ScreenMatchMode::MatchWidthOrHeight: break;
    }
    // Blended in log space, so a match of 0.5 treats halving the width like doubling the height.
    float t = Mathf::Clamp01(matchWidthOrHeight);
    // With factors 2 across and 1 down, a match of 0.5 averages the logarithms 1 and 0, giving
    // 2^0.5, about 1.41.
    return std::exp2(Mathf::LerpUnclamped(std::log2(sx), std::log2(sy), t));
}

namespace {

// A new scale changes the canvas's size in its own units: every rect below keeps its anchored
// position, so anchored children stay where their anchors put them.
void Rescale(Canvas& canvas, float f) {
    if (canvas.scaleFactor == f) return;
    std::vector<std::pair<RectTransform*, Vector2>> keep;
    for (RectTransform* rt : canvas.gameObject()->GetComponentsInChildren<RectTransform>(true))
        if (rt->gameObject() != canvas.gameObject()) keep.emplace_back(rt, rt->anchoredPosition());
    canvas.scaleFactor = f;
    canvas.transform()->set_localScale({f, f, f});
    for (auto& [rt, pos] : keep) rt->set_anchoredPosition(pos);
}

}  // namespace

void CanvasScaler::Apply() {
    Canvas* canvas = GetComponent<Canvas>();
    if (!canvas || !canvas->isRootCanvas()) return;
    Rescale(*canvas, ComputeScaleFactor());
}

void CanvasScaler::OnDisable() {
    if (Canvas* canvas = GetComponent<Canvas>()) Rescale(*canvas, 1.f);
}

}  // namespace engine
