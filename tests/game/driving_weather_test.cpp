// The drive's weather: what each mode switches, the rain mode's dry spells and showers with the
// wet meshes, and the automatic clock's colours, sun and dusk/dawn switches.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/RenderSettings.h"
#include "game/driving/GameController.h"
#include "game/driving/LightingManager.h"
#include "game/driving/ProjectorController.h"
#include "game/driving/RenderMesh.h"
#include "game/driving/TrafficControlCenter.h"
#include "game/driving/WeatherController.h"
#include "game/player/GlobalData.h"
#include "packages/traffic/TrafficCar.h"
#include "packages/traffic/TrafficSpawner.h"
#include "packages/tween/Tweens.h"
#include "tests/game/player_support.h"
#include "tests/support/EngineTest.h"

using namespace engine;
using namespace game;

namespace citybus::test {
namespace {

std::shared_ptr<Material> Sky(Color tint) {
    auto m = std::make_shared<Material>("Skybox");
    m->SetColor("_Tint", tint);
    return m;
}

class WeatherTest : public EngineTest {
protected:
    WeatherController* weather = nullptr;
    GameObject* traffic = nullptr;
    TrafficControlCenter* centre = nullptr;
    traffic::TrafficCar* car = nullptr;
    std::shared_ptr<Material> shop, light, dry, wet;
    MeshRenderer* road = nullptr;
    AudioSource* sound = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        ResetPlayerState();
        GlobalData::GAME_MODE_TYPE = GameMode::Career;
        GameObject::Create("GameController")->AddComponent<GameController>();
        GameObject* root = GameObject::Create("Weather");
        weather = root->AddComponent<WeatherController>();
        auto lamp = [root](const char* name) {
            auto* l = GameObject::Create(name, root->transform())->AddComponent<Light>();
            return Ref<Light>(l);
        };
        weather->dayLight = lamp("DayLight");
        weather->nightLight = lamp("NightLight");
        weather->rainLight = lamp("RainLight");
        weather->automaticLight = lamp("AutoLight");
        weather->daySkybox = Sky({0.5f, 0.6f, 0.9f});
        weather->nightSkybox = Sky({0.02f, 0.03f, 0.08f});
        weather->rainSkybox = Sky({0.4f, 0.42f, 0.45f});
        weather->AutoSkybox = Sky({1, 1, 1});
        weather->rainParticle = GameObject::Create("Rain", root->transform())->AddComponent<ParticleSystem>();
        weather->rainParticle->main.playOnAwake = false;
        weather->rainParticle->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
        sound = GameObject::Create("RainSound", root->transform())->AddComponent<AudioSource>();
        sound->clip = AudioClip::Create("Rain", 10.f);
        sound->loop = true;
        weather->audioPlayer = {sound};
        shop = std::make_shared<Material>();
        weather->shopLights = {shop};
        light = std::make_shared<Material>();
        weather->lightMaterial = light;
        weather->rainTime = 20.f;
        weather->DryTime = 40.f;
        // A parked centre with one car: its lights tell what the weather switched.
        traffic = GameObject::Create("TrafficControlCenter");
        auto* spawner = traffic->AddComponent<traffic::TrafficSpawner>();
        spawner->set_enabled(false);
        centre = traffic->AddComponent<TrafficControlCenter>();
        centre->set_enabled(false);
        centre->trafficSpawner = spawner;
        GameObject* parked = GameObject::Create("Car");
        car = parked->AddComponent<traffic::TrafficCar>();
        car->set_enabled(false);
        spawner->spawnedVehicles.push_back(parked);
        weather->tfcControlCenter = traffic;
        dry = std::make_shared<Material>("Standard");
        wet = std::make_shared<Material>("Standard");
        road = Mesh("Road");
        MainLoop::Step();
    }
    void TearDown() override {
        EngineTest::TearDown();
        ResetPlayerState();
    }
    // The centre refills its list from the spawner on every switch.
    bool Switched() const { return !centre->trafficList.empty(); }
    void ClearSwitches() { centre->trafficList.clear(); }
    MeshRenderer* Mesh(const std::string& name) {
        GameObject* go = GameObject::Create(name);
        auto* r = go->AddComponent<MeshRenderer>();
        r->set_sharedMaterials({std::make_shared<Material>(), dry});
        auto* m = go->AddComponent<RenderMesh>();
        m->renderers = r;
        m->materialIndex = 1;
        m->normalMat = dry;
        m->RainMat = wet;
        return r;
    }
    static const Material* Slot(MeshRenderer* r) { return r->sharedMaterials().at(1).get(); }
    std::vector<std::string> ActiveLights() const {
        std::vector<std::string> on;
        for (Light* l : {weather->dayLight.get(), weather->nightLight.get(), weather->rainLight.get(),
                         weather->automaticLight.get()})
            if (l->gameObject()->activeSelf()) on.push_back(l->gameObject()->name);
        return on;
    }
};

TEST_F(WeatherTest, EachModeLightsTheSceneByItsTable) {
    struct Case {
        WeatherMode mode;
        const char* light;
        Material* sky;
        float ambient;
        bool shopsLit;
        Color busLight;
    };
    const Color dayColour = weather->busDayLight, nightColour = weather->busNightLight;
    const Case cases[] = {
        {WeatherMode::Day, "DayLight", weather->daySkybox.get(), 1.1f, false, dayColour},
        {WeatherMode::Night, "NightLight", weather->nightSkybox.get(), 0.5f, true, nightColour},
        {WeatherMode::Rain, "RainLight", weather->rainSkybox.get(), 0.77f, false, dayColour},
        {WeatherMode::Automatic, "AutoLight", weather->AutoSkybox.get(), 0.77f, false, dayColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        RenderSettings::ambientIntensity = 0.77f;  // what the rain and automatic modes leave alone
        ClearSwitches();
        GlobalData::currentWeatherMode = c.mode;
        weather->SetWeatherMode();
        EXPECT_EQ(ActiveLights(), std::vector<std::string>{c.light});
        EXPECT_EQ(RenderSettings::skybox.get(), c.sky);
        EXPECT_FLOAT_EQ(RenderSettings::ambientIntensity, c.ambient);
        EXPECT_EQ(shop->IsKeywordEnabled("_EMISSION"), c.shopsLit);
        EXPECT_EQ(light->color(), c.busLight);
        ASSERT_TRUE(Switched());
        EXPECT_EQ(car->nightLight, c.shopsLit);
        EXPECT_FALSE(weather->isRain);
        EXPECT_FALSE(weather->rainParticle->isEmitting());
        EXPECT_EQ(Slot(road), dry.get());
    }
}

TEST_F(WeatherTest, RainAlternatesDrySpellsAndShowersWithWetMeshes) {
    GlobalData::currentWeatherMode = WeatherMode::Rain;
    weather->SetWeatherMode();
    MainLoop::RunFor(19.5);
    EXPECT_FALSE(weather->isRain) << "the mode opens with a dry spell of rainTime";
    EXPECT_EQ(Slot(road), dry.get());
    MainLoop::RunFor(1.0);
    ASSERT_TRUE(weather->isRain);
    EXPECT_TRUE(weather->rainParticle->isPlaying());
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_EQ(Slot(road), wet.get());
    EXPECT_LT(wet->GetFloat("_Weetness"), 30.f);
    MainLoop::RunFor(16.0);
    EXPECT_FLOAT_EQ(wet->GetFloat("_Weetness"), 30.f);
    // A mesh that streams in during the shower is wet at once.
    MeshRenderer* late = Mesh("LateRoad");
    MainLoop::Step();
    EXPECT_EQ(Slot(late), wet.get());

    MainLoop::RunFor(24.0);  // the shower lasts DryTime
    ASSERT_FALSE(weather->isRain);
    EXPECT_FALSE(weather->rainParticle->isEmitting());
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_EQ(Slot(road), wet.get()) << "the wet look stays while it dries";
    MainLoop::RunFor(15.5);
    EXPECT_FLOAT_EQ(wet->GetFloat("_Weetness"), 0.f);
    EXPECT_EQ(Slot(road), dry.get());
    EXPECT_EQ(Slot(late), dry.get());
    MainLoop::RunFor(5.0);  // 20 s of dry spell have passed
    EXPECT_TRUE(weather->isRain);
}

TEST_F(WeatherTest, TheRainCycleEndsWithItsScene) {
    GlobalData::currentWeatherMode = WeatherMode::Rain;
    weather->SetWeatherMode();
    ClearSwitches();
    Object::Destroy(weather->gameObject());
    MainLoop::RunFor(25.0);
    EXPECT_FALSE(Switched()) << "a shower started after its weather was gone";
}

TEST_F(WeatherTest, InARaceTheTrafficLightsAreLeftAlone) {
    GlobalData::GAME_MODE_TYPE = GameMode::Multiplayer;
    for (WeatherMode m : {WeatherMode::Night, WeatherMode::Day}) {
        GlobalData::currentWeatherMode = m;
        weather->SetWeatherMode();
    }
    EXPECT_FALSE(Switched());
    EXPECT_FALSE(shop->IsKeywordEnabled("_EMISSION"));
}

TEST_F(WeatherTest, WithoutAControlCentreTheLightSwitchOnlyLogs) {
    weather->tfcControlCenter = nullptr;
    GlobalData::currentWeatherMode = WeatherMode::Night;
    weather->SetWeatherMode();
    EXPECT_FALSE(Switched());
    EXPECT_TRUE(shop->IsKeywordEnabled("_EMISSION"));
    EXPECT_TRUE(Debug::Contains("Do Nothing for multiplayer"));
}

class ClockTest : public WeatherTest {
protected:
    LightingManager* clock = nullptr;
    std::shared_ptr<LightingPreset> preset = std::make_shared<LightingPreset>();
    Light* sun = nullptr;

    void SetUp() override {
        WeatherTest::SetUp();
        auto keys = [](Color night, Color noon) {
            Gradient g;
            g.SetKeys({{night, 0.f}, {noon, 0.5f}, {night, 1.f}}, {});
            return g;
        };
        preset->AmbientColor = keys({0.1f, 0.1f, 0.2f}, {0.5f, 0.5f, 0.5f});
        preset->DirectionalColor = keys({0.2f, 0.2f, 0.4f}, {1.f, 0.95f, 0.9f});
        preset->FogColor = keys({0.05f, 0.05f, 0.1f}, {0.7f, 0.7f, 0.75f});
        preset->skyboxColor = keys({0.02f, 0.02f, 0.06f}, {0.45f, 0.6f, 0.85f});
        sun = GameObject::Create("Sun", weather->automaticLight->transform())->AddComponent<Light>();
        GlobalData::currentWeatherMode = WeatherMode::Automatic;
        weather->SetWeatherMode();
        ClearSwitches();
    }
    void StartClock(float hour, float speed = 0.5f) {
        clock = weather->automaticLight->gameObject()->AddComponent<LightingManager>();
        clock->DirecitionalLight = sun;
        clock->Preset = preset;
        clock->TimeofDay = hour;
        clock->speedOfTIme = speed;
        MainLoop::Step();
    }
    size_t AmbientTweens() const { return tween::Tweens::TweensOf(clock).size(); }
};

TEST_F(ClockTest, TheColoursAndTheSunFollowTheTimeOfDay) {
    StartClock(0.f, 0.f);
    for (float hour : {6.f, 12.f, 18.f, 21.f}) {
        SCOPED_TRACE(hour);
        clock->TimeofDay = hour;
        MainLoop::Step();
        float t = hour / 24.f;
        EXPECT_EQ(RenderSettings::ambientLight, preset->AmbientColor.Evaluate(t));
        EXPECT_EQ(RenderSettings::fogColor, preset->FogColor.Evaluate(t));
        EXPECT_EQ(weather->AutoSkybox->GetColor("_Tint"), preset->skyboxColor.Evaluate(t));
        EXPECT_EQ(sun->color, preset->DirectionalColor.Evaluate(t));
        Vector3 forward = sun->transform()->localRotation() * Vector3::forward();
        Vector3 expected = Quaternion::Euler(Vector3(t * 360.f - 90.f, 170.f, 0.f)) * Vector3::forward();
        EXPECT_NEAR((forward - expected).magnitude(), 0.f, 1e-4f);
    }
    // Noon: the sun straight down; six in the morning: level.
    clock->TimeofDay = 12.f;
    MainLoop::Step();
    EXPECT_NEAR((sun->transform()->localRotation() * Vector3::forward()).y, -1.f, 1e-4f);
    EXPECT_EQ(weather->AutoSkybox->GetColor("_Tint"), Color(0.45f, 0.6f, 0.85f));
}

TEST_F(ClockTest, ADayLastsFortyEightSecondsAndWraps) {
    StartClock(23.f);
    MainLoop::RunFor(4.0);  // two hours of game time
    EXPECT_NEAR(clock->TimeofDay, 1.f, 0.05f);
}

TEST_F(ClockTest, NightBeforeSixIsLeftAsItIsThenDawnAndDuskSwitchOnce) {
    RenderSettings::ambientIntensity = 0.3f;
    StartClock(3.f);
    MainLoop::RunFor(5.9);  // to about 5.95 h
    EXPECT_FALSE(Switched());
    EXPECT_EQ(AmbientTweens(), 0u);
    EXPECT_FLOAT_EQ(RenderSettings::ambientIntensity, 0.3f);

    MainLoop::RunFor(1.0);  // past 6 h
    ASSERT_TRUE(Switched());
    EXPECT_FALSE(car->nightLight);
    ClearSwitches();
    EXPECT_EQ(AmbientTweens(), 1u);
    MainLoop::RunFor(6.0);
    EXPECT_NEAR(RenderSettings::ambientIntensity, 1.1f, 1e-3f);

    // Through the day to 17 h exactly: nothing new.
    clock->speedOfTIme = 0.f;
    clock->TimeofDay = 17.f;
    MainLoop::RunFor(1.0);
    EXPECT_FALSE(Switched());
    EXPECT_FALSE(shop->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(AmbientTweens(), 0u);

    clock->speedOfTIme = 0.5f;
    MainLoop::RunFor(3.0);  // dusk and on into the evening
    ASSERT_TRUE(Switched());
    EXPECT_TRUE(car->nightLight);
    ClearSwitches();
    EXPECT_TRUE(shop->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(light->color(), weather->busNightLight);
    EXPECT_LE(AmbientTweens(), 1u);
    MainLoop::RunFor(5.0);
    EXPECT_NEAR(RenderSettings::ambientIntensity, 0.6f, 1e-3f);
    EXPECT_FALSE(Switched());
}

TEST_F(WeatherTest, ProjectorsAreTintedByTheMode) {
    for (auto [mode, night] : {std::pair{WeatherMode::Day, false}, {WeatherMode::Rain, false},
                               {WeatherMode::Night, true}, {WeatherMode::Automatic, true}}) {
        GlobalData::currentWeatherMode = mode;
        auto decal = std::make_shared<Material>();
        auto* p = GameObject::Create("Decals")->AddComponent<ProjectorController>();
        p->projectors = {decal};
        MainLoop::Step();
        EXPECT_EQ(decal->color(), night ? p->nightLight : p->dayLight) << static_cast<int>(mode);
    }
}

}  // namespace
}  // namespace citybus::test
