#include "game/driving/WeatherController.h"

#include <map>

#include "engine/media/RenderSettings.h"
#include "game/driving/BusController.h"
#include "game/driving/GameController.h"
#include "game/driving/RenderMesh.h"
#include "game/driving/TrafficControlCenter.h"
#include "game/player/GlobalData.h"
#include "game/shared/Waiter.h"
#include "packages/tween/Tweens.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"

namespace game {

using namespace engine;

namespace {

const char* const kWet = "_Weetness";
constexpr float kSoaked = 30.f;

BusController* ActiveBus() {
    auto* v = vehicle::VehicleManager::activePlayerVehicle();
    return v ? v->GetComponent<BusController>() : nullptr;
}

}  // namespace

void WeatherController::Awake() {
    if (auto* gc = GameController::instance.get()) gc->weatherController = this;
    Ref<WeatherController> self(this);
    BusController::isRaining = [self] { return self && self->isRain; };
}

void WeatherController::OnDestroy() {
    BusController::isRaining = [] { return false; };
    for (auto& m : renderMeshes)
        if (m && m->RainMat) tween::Tweens::Kill(m->RainMat.get());
}

void WeatherController::OnlyLight(Light* on) {
    for (Light* l : {dayLight.get(), nightLight.get(), rainLight.get(), automaticLight.get()})
        if (l) l->gameObject()->SetActive(l == on);
}

void WeatherController::AllMeshesDry() {
    for (auto& m : renderMeshes)
        if (m) m->StartDay();
}

void WeatherController::SetWeatherMode() {
    switch (GlobalData::currentWeatherMode) {
        case WeatherMode::Day:
            if (lightMaterial) lightMaterial->set_color(busDayLight);
            StartDay();
            break;
        case WeatherMode::Night:
            if (lightMaterial) lightMaterial->set_color(busNightLight);
            StartNight();
            break;
        case WeatherMode::Rain:
            if (lightMaterial) lightMaterial->set_color(busDayLight);
            RenderSettings::skybox = rainSkybox;
            StopRain();  // the rain mode opens with a dry spell
            break;
        case WeatherMode::Automatic:
            StartAuto();
            break;
    }
}

void WeatherController::StartDay() {
    RenderSettings::skybox = daySkybox;
    OnlyLight(dayLight.get());
    RenderSettings::ambientIntensity = kDayAmbient;
    ShopLightOn(false);
    AllMeshesDry();
}

void WeatherController::StartNight() {
    RenderSettings::skybox = nightSkybox;
    OnlyLight(nightLight.get());
    RenderSettings::ambientIntensity = kNightAmbient;
    ShopLightOn(true);
    AllMeshesDry();
}

void WeatherController::StartAuto() {
    RenderSettings::skybox = AutoSkybox;
    OnlyLight(automaticLight.get());
    ShopLightOn(false);
    AllMeshesDry();
}

void WeatherController::BusRain(bool on) {
    auto* bus = ActiveBus();
    if (!bus) return;
    bus->ChangeMaterial(on);
    if (!on)
        bus->WiperShader(false);
    else if (bus->wiper)
        bus->WiperShader(true);
}

void WeatherController::StopRain() {
    OnlyLight(rainLight.get());
    if (rainParticle) rainParticle->Stop();
    isRain = false;
    ShopLightOn(false);
    BusRain(false);
    // One drying tween per rain material: meshes that share one dry together.
    std::map<Material*, std::vector<Ref<RenderMesh>>> drying;
    std::map<Material*, std::shared_ptr<Material>> materials;
    for (auto& m : renderMeshes) {
        if (!m) continue;
        if (m->RainMat && m->RainMat->GetFloat(kWet) != 0.f) {
            drying[m->RainMat.get()].push_back(m);
            materials[m->RainMat.get()] = m->RainMat;
        } else {
            m->StartDay();
        }
    }
    for (auto& [raw, meshes] : drying) {
        tween::Tweens::Kill(raw);
        tween::Tweens::Float(materials[raw], kWet, 0.f, kWetSeconds)->OnComplete([meshes] {
            for (const auto& m : meshes)
                if (m) m->StartDay();
        });
    }
    for (auto& a : audioPlayer)
        if (a) a->Stop();
    Waiter::Wait(rainTime, [this] { StartRain(); }, this);
}

void WeatherController::StartRain() {
    OnlyLight(rainLight.get());
    if (rainParticle) rainParticle->Play();
    isRain = true;
    ShopLightOn(false);
    std::map<Material*, std::shared_ptr<Material>> soaking;
    for (auto& m : renderMeshes) {
        if (!m) continue;
        m->StartRain();
        if (m->RainMat) soaking[m->RainMat.get()] = m->RainMat;
    }
    for (auto& [raw, mat] : soaking) {
        tween::Tweens::Kill(raw);  // a drying tween still running would put the mesh back dry
        tween::Tweens::Float(mat, kWet, kSoaked, kWetSeconds);
    }
    for (auto& a : audioPlayer)
        if (a) a->Play();
    BusRain(true);
    Waiter::Wait(DryTime, [this] { StopRain(); }, this);
}

void WeatherController::ShopLightOn(bool on) {
    for (auto& m : shopLights) {
        if (!m) continue;
        if (on)
            m->EnableKeyword("_EMISSION");
        else
            m->DisableKeyword("_EMISSION");
    }
    if (lightMaterial) lightMaterial->set_color(on ? busNightLight : busDayLight);
    if (GlobalData::GAME_MODE_TYPE == GameMode::Multiplayer) return;
    auto* centre = tfcControlCenter ? tfcControlCenter->GetComponent<TrafficControlCenter>() : nullptr;
    if (centre) {
        if (on)
            centre->TurnLightOn();
        else
            centre->TurnLightOff();
    } else {
        Debug::Log(on ? "Do Nothing for multiplayer" : "Do Nothing for Multiplayer");
    }
}

}  // namespace game
