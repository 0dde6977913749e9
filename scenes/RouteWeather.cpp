#include "scenes/RouteWeather.h"

#include <cmath>

#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/media/Gradient.h"
#include "engine/media/Light.h"
#include "engine/media/Mesh.h"
#include "engine/media/MeshFilter.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/ParticleSystem.h"
#include "engine/media/RenderSettings.h"
#include "game/driving/BusController.h"
#include "game/driving/GameController.h"
#include "game/driving/LightingManager.h"
#include "game/driving/RenderMesh.h"
#include "game/driving/TrafficControlCenter.h"
#include "game/driving/WeatherActivator.h"
#include "game/driving/WeatherController.h"
#include "game/driving/Windscreen.h"

namespace scenes {

using namespace engine;
using namespace game;

namespace {

std::shared_ptr<Material> Named(const std::string& name, const std::string& shader, Color color) {
    auto m = std::make_shared<Material>(shader);
    m->name = name;
    m->set_color(color);
    return m;
}

std::shared_ptr<Material> Sky(const std::string& name, Color tint) {
    auto m = Named(name, "Skybox", tint);
    m->SetColor("_Tint", tint);
    return m;
}

Light* Lamp(const std::string& name, Transform* parent, Vector3 euler, Color color, float intensity) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->set_rotation(Quaternion::Euler(euler));
    auto* l = go->AddComponent<Light>();
    l->type = LightType::Directional;
    l->color = color;
    l->intensity = intensity;
    return l;
}

void Solid(GameObject* go, Vector3 size, std::vector<std::shared_ptr<Material>> materials) {
    go->AddComponent<MeshFilter>()->sharedMesh = Mesh::Box(size, {});
    go->AddComponent<MeshRenderer>()->set_sharedMaterials(std::move(materials));
}

Gradient Day(Color night, Color dawn, Color noon, Color dusk) {
    Gradient g;
    g.SetKeys({{night, 0.f}, {night, 0.2f}, {dawn, 0.27f}, {noon, 0.5f}, {dusk, 0.73f}, {night, 0.8f}, {night, 1.f}}, {});
    return g;
}

std::shared_ptr<LightingPreset> DayCycle() {
    auto p = std::make_shared<LightingPreset>();
    p->AmbientColor = Day({0.07f, 0.08f, 0.16f}, {0.45f, 0.32f, 0.25f}, {0.42f, 0.44f, 0.48f}, {0.42f, 0.28f, 0.24f});
    p->DirectionalColor = Day({0.08f, 0.1f, 0.2f}, {1.f, 0.62f, 0.4f}, {1.f, 0.97f, 0.9f}, {1.f, 0.5f, 0.3f});
    p->FogColor = Day({0.03f, 0.04f, 0.08f}, {0.8f, 0.6f, 0.5f}, {0.72f, 0.78f, 0.85f}, {0.75f, 0.5f, 0.42f});
    p->skyboxColor = Day({0.02f, 0.03f, 0.08f}, {0.93f, 0.58f, 0.38f}, {0.46f, 0.62f, 0.84f}, {0.86f, 0.44f, 0.3f});
    return p;
}

}  // namespace

std::shared_ptr<Material> WetAsphalt() {
    // Darker and bluer than the dry road; the renderer adds the sheen as it soaks.
    auto m = Named("AsphaltWet", "Standard", {0.16f, 0.17f, 0.2f});
    m->SetFloat("_Weetness", 0.f);
    return m;
}

void MakeWet(GameObject* ground, const std::shared_ptr<Material>& rainMaterial) {
    auto* r = ground->GetComponent<MeshRenderer>();
    if (!r || r->sharedMaterials().empty()) return;
    auto* wet = ground->AddComponent<RenderMesh>();
    wet->renderers = r;
    wet->materialIndex = 0;
    wet->normalMat = r->sharedMaterials().front();
    wet->RainMat = rainMaterial;
}

// The lamps' shared look: the weather colours it for day and night.
std::shared_ptr<Material> BusLampMaterial() {
    static std::shared_ptr<Material> lamps = Named("BusLamps", "Unlit/Color", {0.55f, 0.55f, 0.5f});
    return lamps;
}

void AddWeather(GameObject* hub, const RouteWorld& w) {
    auto* gc = hub->GetComponent<GameController>();
    GameObject* root = GameObject::Create("Weather");
    auto* weather = root->AddComponent<WeatherController>();
    if (gc) gc->weatherController = weather;
    // The traffic is built first; a route without it leaves the cars' lights alone.
    if (gc && gc->trafficControlCenter) weather->tfcControlCenter = gc->trafficControlCenter->gameObject();
    root->AddComponent<WeatherActivator>();

    // The scene's sun is the day light; the other three stand beside it.
    GameObject* sunGo = GameObject::Find("Sun");
    Light* sun = sunGo ? sunGo->GetComponent<Light>() : nullptr;
    if (sun) {
        sunGo->transform()->SetParent(root->transform());
        sun->color = {1.f, 0.97f, 0.92f};
        weather->dayLight = sun;
    } else {
        weather->dayLight = Lamp("DayLight", root->transform(), {50, 30, 0}, {1.f, 0.97f, 0.92f}, 1.f);
    }
    weather->nightLight = Lamp("NightLight", root->transform(), {60, 200, 0}, {0.25f, 0.3f, 0.5f}, 0.45f);
    weather->rainLight = Lamp("RainLight", root->transform(), {70, 30, 0}, {0.62f, 0.65f, 0.7f}, 0.7f);
    Light* automatic = Lamp("AutomaticLight", root->transform(), {50, 30, 0}, {1, 1, 1}, 0.f);
    weather->automaticLight = automatic;
    Light* clockSun = Lamp("ClockSun", automatic->transform(), {50, 170, 0}, {1, 1, 1}, 1.f);
    // Active only with its light, so only in the automatic mode.
    auto* clock = automatic->gameObject()->AddComponent<LightingManager>();
    clock->DirecitionalLight = clockSun;
    clock->Preset = DayCycle();
    clock->TimeofDay = 16.f;
    // Until the mode is applied the scene stands in daylight; the clock waits for its mode.
    for (Light* l : {weather->nightLight.get(), weather->rainLight.get(), automatic}) l->gameObject()->SetActive(false);
    weather->daySkybox = Sky("DaySky", {0.46f, 0.62f, 0.84f});
    weather->nightSkybox = Sky("NightSky", {0.02f, 0.03f, 0.08f});
    weather->rainSkybox = Sky("RainSky", {0.4f, 0.43f, 0.47f});
    weather->AutoSkybox = Sky("ClockSky", {0.46f, 0.62f, 0.84f});
    RenderSettings::skybox = weather->daySkybox;
    RenderSettings::ambientLight = {0.42f, 0.44f, 0.48f};

    // The rain falls around the player's camera.
    GameObject* cam = GameObject::Find("PlayerCamera");
    GameObject* rainGo = GameObject::Create("Rain", cam ? cam->transform() : root->transform());
    rainGo->transform()->set_localPosition({0, 8.f, 12.f});
    rainGo->transform()->set_rotation(Quaternion::Euler(Vector3(90, 0, 0)));
    auto* rain = rainGo->AddComponent<ParticleSystem>();
    rain->main.playOnAwake = false;
    rain->main.startLifetime = 0.6f;
    rain->main.startSpeed = 22.f;
    rain->main.startSize = 0.7f;
    rain->main.startColor = {0.75f, 0.8f, 0.9f, 0.55f};
    rain->emission.rateOverTime = 2500.f;
    rain->shape.boxSize = {40.f, 40.f, 4.f};
    weather->rainParticle = rain;
    auto* sound = rainGo->AddComponent<AudioSource>();
    sound->clip = AudioClip::Create("RainLoop", 12.f);
    sound->loop = true;
    sound->playOnAwake = false;
    weather->audioPlayer = {sound};
    weather->rainTime = 30.f;
    weather->DryTime = 45.f;
    weather->lightMaterial = BusLampMaterial();

    // Lit shop windows along the road, every few road points, on alternate sides.
    auto window = Named("ShopWindow", "Standard", {0.3f, 0.28f, 0.24f});
    window->SetColor("_EmissionColor", {0.95f, 0.75f, 0.35f});
    weather->shopLights = {window};
    auto wall = Named("ShopWall", "Standard", {0.55f, 0.5f, 0.46f});
    GameObject* shops = GameObject::Create("Shops", root->transform());
    for (size_t i = 1; i + 1 < w.nodes.size(); i += 3) {
        Vector3 along = w.nodes[i + 1] - w.nodes[i];
        if (along.magnitude() < 0.01f) continue;
        along = along.normalized();
        Vector3 side(along.z, 0, -along.x);
        float sign = (i / 3) % 2 == 0 ? 1.f : -1.f;
        Vector3 at = w.nodes[i] + side * sign * (0.5f * w.roadWidth + 7.f);
        float yaw = std::atan2(along.x, along.z) * 57.29578f;
        GameObject* shop = GameObject::Create("Shop" + std::to_string(i), shops->transform());
        shop->transform()->set_position(at + Vector3(0, 3.f, 0));
        shop->transform()->set_rotation(Quaternion::Euler(Vector3(0, yaw, 0)));
        Solid(shop, {6.f, 6.f, 10.f}, {wall});
        GameObject* pane = GameObject::Create("Window", shop->transform());
        pane->transform()->set_localPosition({-sign * 3.05f, -1.f, 0});
        Solid(pane, {0.1f, 2.5f, 8.f}, {window});
    }
}

void AddBusWeatherLooks(GameObject& go) {
    auto* look = go.GetComponent<BusController>();
    // The lamps at the four corners.
    for (float z : {5.78f, -5.78f})
        for (float x : {-0.95f, 0.95f}) {
            std::string name = std::string(z > 0 ? "Head" : "Tail") + (x < 0 ? "LampLeft" : "LampRight");
            GameObject* lamp = GameObject::Create(name, go.transform());
            lamp->transform()->set_localPosition({x, 0.75f, z});
            Solid(lamp, {0.45f, 0.25f, 0.06f}, {BusLampMaterial()});
        }
    // The windscreen pane wears the bus's glass; the blade sweeps across it.
    GameObject* screen = GameObject::Create("Windscreen", go.transform());
    screen->transform()->set_localPosition({0, 2.05f, 5.77f});
    Solid(screen, {2.3f, 1.2f, 0.04f}, {});
    GameObject* pivot = GameObject::Create("WiperPivot", screen->transform());
    pivot->transform()->set_localPosition({-0.9f, -0.55f, 0.04f});
    GameObject* blade = GameObject::Create("WiperBlade", pivot->transform());
    blade->transform()->set_localPosition({0.55f, 0, 0});
    Solid(blade, {1.1f, 0.05f, 0.03f}, {Named("WiperRubber", "Unlit/Color", {0.05f, 0.05f, 0.05f})});
    if (look) {
        Color paint = look->busRenderer && !look->busRenderer->sharedMaterials().empty() && look->busRenderer->sharedMaterials()[0]
                          ? look->busRenderer->sharedMaterials()[0]->color()
                          : Color(0.95f, 0.62f, 0.12f);
        if (look->rainSkinMaterial) look->rainSkinMaterial->set_color({paint.r * 0.8f, paint.g * 0.8f, paint.b * 0.85f, 1.f});
        if (look->rainGlassMaterial) {
            look->rainGlassMaterial->set_color({0.55f, 0.62f, 0.72f, 0.4f});
            look->rainGlassMaterial->SetFloat("_WipeAlpha", 0.f);
        }
        if (look->glassMaterial) look->glassMaterial->set_color({0.16f, 0.2f, 0.26f, 0.15f});
    }
    auto* ws = screen->AddComponent<Windscreen>();
    ws->pane = screen->GetComponent<MeshRenderer>();
    ws->blade = pivot->transform();
    if (look) {
        ws->busRenderer = look->busRenderer;
        ws->glassIndex = look->glassIndex;
        ws->animator = look->animator;
    }
    // The spray behind the rear wheels on a wet road.
    GameObject* spray = GameObject::Create("WheelSpray", go.transform());
    spray->transform()->set_localPosition({0, 0.3f, -4.2f});
    spray->transform()->set_localRotation(Quaternion::Euler(Vector3(-35, 180, 0)));
    auto* particles = spray->AddComponent<ParticleSystem>();
    particles->main.playOnAwake = false;
    particles->main.startLifetime = 0.5f;
    particles->main.startSpeed = 5.f;
    particles->main.startSize = 0.25f;
    particles->main.startColor = {0.85f, 0.88f, 0.92f, 0.5f};
    particles->emission.rateOverTime = 600.f;
    particles->shape.boxSize = {2.6f, 0.3f, 0.5f};
    if (look) look->wheelParticle = particles;
}

}  // namespace scenes
