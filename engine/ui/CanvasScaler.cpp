/*
 * Computes one uniform factor from the screen size and writes it to both the root canvas's
 * scaleFactor and its local scale. Nested canvases are left alone, since they inherit the root's
 * scale.
 */
#include "engine/ui/CanvasScaler.h"

#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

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

void CanvasScaler::Apply() {
    Canvas* canvas = GetComponent<Canvas>();
    if (!canvas || !canvas->isRootCanvas()) return;
    float f = ComputeScaleFactor();
    // Makes the call in every frame cheap while the factor stays the same.
    if (canvas->scaleFactor == f) return;
    canvas->scaleFactor = f;
    transform()->set_localScale({f, f, f});
}

void CanvasScaler::OnDisable() {
    if (Canvas* canvas = GetComponent<Canvas>()) {
        // Both values are reset together, so Apply's comparison starts from a matching pair when
        // the scaler is enabled again.
        canvas->scaleFactor = 1.f;
        transform()->set_localScale(Vector3::one());
    }
}

}  // namespace engine
