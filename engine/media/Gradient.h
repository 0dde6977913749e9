#pragma once
// A colour that changes along 0..1 (sky tint over the day, light colour over a fade): colour
// keys and alpha keys, each sorted by time and read separately.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct GradientColorKey {
    Color color;  // its alpha is ignored
    float time = 0.f;
};

struct GradientAlphaKey {
    float alpha = 1.f;
    float time = 0.f;
};

enum class GradientMode { Blend, Fixed };

class Gradient {
public:
    GradientMode mode = GradientMode::Blend;

    // Keys are kept sorted by time; times are clamped to 0..1. No keys reads as white, opaque.
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }

    // Before the first key its value, after the last key its value; between two keys a blend,
    // or in Fixed mode the value of the key at or after `time`.
    Color Evaluate(float time) const;

private:
    std::vector<GradientColorKey> colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace engine
