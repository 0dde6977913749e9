#include "game/driving/LightingManager.h"

#include <cmath>

#include "engine/media/RenderSettings.h"
#include "game/driving/WeatherController.h"
#include "packages/tween/Tweens.h"

namespace game {

using namespace engine;

void LightingManager::Start() {
    if (!weather) weather = GetComponentInParent<WeatherController>();
    if (!DirecitionalLight) DirecitionalLight = RenderSettings::sun;
}

void LightingManager::OnDestroy() {
    if (ambientTween_) ambientTween_->Kill();
}

void LightingManager::Update() {
    if (!Preset) return;
    if (Application::isPlaying) {
        TimeofDay = std::fmod(TimeofDay + Time::deltaTime * speedOfTIme, 24.f);
        if (TimeofDay < 0.f) TimeofDay += 24.f;
    }
    UpdateLighting(TimeofDay / 24.f);
    // The switch and the tween happen when the period changes, not on every frame of it.
    if (TimeofDay > 17.f)
        Enter(Period::Night);
    else if (TimeofDay > 6.f)
        Enter(Period::Day);
}

void LightingManager::UpdateLighting(float t) {
    RenderSettings::ambientLight = Preset->AmbientColor.Evaluate(t);
    RenderSettings::fogColor = Preset->FogColor.Evaluate(t);
    if (RenderSettings::skybox) RenderSettings::skybox->SetColor("_Tint", Preset->skyboxColor.Evaluate(t));
    if (DirecitionalLight) {
        DirecitionalLight->color = Preset->DirectionalColor.Evaluate(t);
        DirecitionalLight->transform()->set_localRotation(Quaternion::Euler(Vector3(t * 360.f - 90.f, 170.f, 0.f)));
    }
}

void LightingManager::Enter(Period p) {
    if (p == period_) return;
    period_ = p;
    const bool night = p == Period::Night;
    if (weather) weather->ShopLightOn(night);
    if (ambientTween_) ambientTween_->Kill();
    ambientTween_ = tween::Tweens::To([] { return RenderSettings::ambientIntensity; },
                                      [](float v) { RenderSettings::ambientIntensity = v; },
                                      night ? 0.6f : WeatherController::kDayAmbient, 5.f)
                        ->SetTarget(this);
}

}  // namespace game
