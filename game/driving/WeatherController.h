#pragma once
// The route scene's weather: one mode per drive (day, night, rain, or the automatic clock), applied
// once the scene has loaded. It switches the sky, the four scene lights, the ambient intensity,
// the shop windows' glow, the bus's light material and the traffic's night lights; in the rain
// mode it alternates dry spells and showers with the rain effect, its sounds, wet road meshes and
// the bus's rain glass and wiper.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/media/AudioSource.h"
#include "engine/media/Light.h"
#include "engine/media/Material.h"
#include "engine/media/ParticleSystem.h"

namespace game {

class RenderMesh;

class WeatherController : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Light> dayLight, nightLight, rainLight, automaticLight;
    std::shared_ptr<engine::Material> daySkybox, nightSkybox, rainSkybox, AutoSkybox;
    engine::Ref<engine::ParticleSystem> rainParticle;
    std::vector<engine::Ref<RenderMesh>> renderMeshes;
    std::vector<std::shared_ptr<engine::Material>> shopLights;
    bool isRain = false;
    float rainTime = 30.f;  // each dry spell
    float DryTime = 30.f;   // each shower
    std::vector<engine::Ref<engine::AudioSource>> audioPlayer;
    std::shared_ptr<engine::Material> lightMaterial;
    engine::Color busDayLight = engine::Color(0.55f, 0.55f, 0.5f, 1.f);
    engine::Color busNightLight = engine::Color(1.f, 0.95f, 0.75f, 1.f);
    engine::Ref<engine::GameObject> tfcControlCenter;

    void Awake() override;
    void OnDestroy() override;

    void SetWeatherMode();
    void StartDay();
    void StartNight();
    void StartRain();
    void StopRain();
    void StartAuto();
    void ShopLightOn(bool on);

    // The ambient intensity the modes and the clock move towards.
    static constexpr float kDayAmbient = 1.1f;
    static constexpr float kNightAmbient = 0.5f;
    // Seconds a wet mesh takes to dry or to soak.
    static constexpr float kWetSeconds = 15.f;

private:
    void OnlyLight(engine::Light* on);
    void AllMeshesDry();
    void BusRain(bool on);
};

}  // namespace game
