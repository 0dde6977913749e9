/*
 * Holds a light's settings as plain public data; nothing here computes or clamps, so values stay
 * as written.
 */
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class LightType { Spot, Directional, Point, Area };
enum class LightShadows { None, Hard, Soft };

class Light : public Behaviour {
public:
    LightType type = LightType::Directional;
    float intensity = 1.f;
    Color color = Color::white();
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1.f;
    float range = 10.f;
    float spotAngle = 30.f;
    // As a bit mask, -1 has every bit set.
    int cullingMask = -1;
};

}  // namespace engine
