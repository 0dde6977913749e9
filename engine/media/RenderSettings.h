#pragma once
// Scene lighting that weather and time of day change.
#include <memory>

#include "engine/core/Math.h"
#include "engine/media/Light.h"
#include "engine/media/Material.h"

namespace engine {

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
    static inline bool fog = false;
    static inline Color fogColor{0.5f, 0.5f, 0.5f, 1.f};
    static inline FogMode fogMode = FogMode::ExponentialSquared;
    static inline float fogDensity = 0.01f;
    static inline float fogStartDistance = 0.f;
    static inline float fogEndDistance = 300.f;
    static inline Color ambientLight{0.2f, 0.2f, 0.2f, 1.f};
    static inline float ambientIntensity = 1.f;
    static inline std::shared_ptr<Material> skybox;
    static inline Ref<Light> sun;

    // Back to a fresh scene's lighting.
    static void ResetToDefaults() {
        fog = false;
        fogColor = {0.5f, 0.5f, 0.5f, 1.f};
        fogMode = FogMode::ExponentialSquared;
        fogDensity = 0.01f;
        fogStartDistance = 0.f;
        fogEndDistance = 300.f;
        ambientLight = {0.2f, 0.2f, 0.2f, 1.f};
        ambientIntensity = 1.f;
        skybox.reset();
        sun = nullptr;
    }
};

}  // namespace engine
