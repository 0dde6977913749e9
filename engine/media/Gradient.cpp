/*
 * Sorts and clamps keys when they are set, then evaluates by sampling colour and alpha separately
 * through one template and joining the results. Sampling relies on that order, so keys must enter
 * through SetKeys.
 */
#include "engine/media/Gradient.h"

#include <algorithm>

namespace engine {

namespace {

template <class Key, class Value, class Mix>
Value Sample(const std::vector<Key>& keys, float t, GradientMode mode, Value none, Value (*get)(const Key&), Mix mix) {
    if (keys.empty()) return none;
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    for (size_t i = 1; i < keys.size(); ++i) {
        const Key& b = keys[i];
        // Stops at the first key at or after t, which makes the key before it the start of the
        // span.
        if (t > b.time) continue;
        const Key& a = keys[i - 1];
        if (mode == GradientMode::Fixed) return get(b);
        float span = b.time - a.time;
        // With keys at 0.2 and 0.6, t = 0.3 gives 0.1 / 0.4, a quarter of the way.
        return span <= 0.f ? get(b) : mix(get(a), get(b), (t - a.time) / span);
    }
    return get(keys.back());
}

Color ColorOf(const GradientColorKey& k) { return k.color; }
float AlphaOf(const GradientAlphaKey& k) { return k.alpha; }

}  // namespace

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    for (auto& k : colorKeys) k.time = Mathf::Clamp01(k.time);
    for (auto& k : alphaKeys) k.time = Mathf::Clamp01(k.time);
    // Stable, so keys with equal times keep the caller's order, and two keys at one time make a
    // hard step.
    std::stable_sort(colorKeys.begin(), colorKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(alphaKeys.begin(), alphaKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
}

Color Gradient::Evaluate(float time) const {
    float t = Mathf::Clamp01(time);
    Color c = Sample(colorKeys_, t, mode, Color::white(), &ColorOf,
                     [](Color a, Color b, float f) { return Color::Lerp(a, b, f); });
    // Replaces the alpha blended from the colour keys.
    c.a = Sample(alphaKeys_, t, mode, 1.f, &AlphaOf, [](float a, float b, float f) { return a + (b - a) * f; });
    return c;
}

}  // namespace engine
