#pragma once
// The automatic mode's clock: runs a day in `24 / speedOfTIme` seconds, colours the ambient light,
// the fog, the sky and the sun from its preset, turns the sun, and at dusk and dawn switches the
// night lights and moves the ambient intensity. Active only in the automatic mode.
#include <memory>

#include "engine/Engine.h"
#include "engine/media/Light.h"
#include "game/driving/LightingPreset.h"
#include "packages/tween/Tween.h"

namespace game {

class WeatherController;

class LightingManager : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Light> DirecitionalLight;
    std::shared_ptr<LightingPreset> Preset;
    float speedOfTIme = 0.5f;
    float TimeofDay = 12.f;
    engine::Ref<WeatherController> weather;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The preset's colours at `timeOfDay` (hours), with the sun's pose.
    void UpdateLighting(float timeOfDay);

    // Dusk after 17 h, day after 6 h, the night before 6 h left as the evening set it.
    enum class Period { Unset, Day, Night };
    Period period() const { return period_; }

private:
    void Enter(Period p);
    Period period_ = Period::Unset;
    tween::Tween::Ptr ambientTween_;
};

}  // namespace game
