// The weather in a route scene: the mode chosen before the drive is applied once the scene has
// loaded, and a shower reaches the road and the bus.
#include <gtest/gtest.h>

#include "engine/media/RenderSettings.h"
#include "engine/ui/UITree.h"
#include "game/driving/BusController.h"
#include "game/driving/RenderMesh.h"
#include "game/driving/TrafficControlCenter.h"
#include "game/driving/WeatherController.h"
#include "packages/vehicle/Vehicle.h"
#include "tests/scenes/drive_fixture.h"

using namespace engine;
using namespace game;

namespace citybus::test {
namespace {

class DriveWeather : public DriveTest {
protected:
    WeatherController* Begin(WeatherMode mode) {
        PlayerPrefs::SetString("bs", "bus1");
        Select(1, 1);
        GlobalData::currentWeatherMode = mode;
        SceneManager::LoadScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
        EXPECT_TRUE(MainLoop::RunUntil([] { return vehicle::VehicleManager::activePlayerVehicle() != nullptr; }, 30));
        MainLoop::RunFor(3.0);
        auto* gc = GameController::instance.get();
        return gc ? gc->weatherController.get() : nullptr;
    }
    static size_t Logged(const std::string& text) {
        size_t n = 0;
        for (const auto& l : Debug::Lines()) n += l.text == text;
        return n;
    }
    static BusController* Bus() {
        return vehicle::VehicleManager::activePlayerVehicle()->GetComponent<BusController>();
    }
};

TEST_F(DriveWeather, ANightDriveLightsTheLampsAndTheShopsOnce) {
    WeatherController* w = Begin(WeatherMode::Night);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->nightLight->gameObject()->activeSelf());
    EXPECT_FALSE(w->dayLight->gameObject()->activeSelf());
    EXPECT_FALSE(w->automaticLight->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(RenderSettings::ambientIntensity, 0.5f);
    EXPECT_EQ(RenderSettings::skybox, w->nightSkybox);
    ASSERT_FALSE(w->shopLights.empty());
    EXPECT_TRUE(w->shopLights[0]->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(w->lightMaterial->color(), w->busNightLight);
    auto* gc = GameController::instance.get();
    ASSERT_NE(gc->trafficControlCenter.get(), nullptr);
    EXPECT_EQ(w->tfcControlCenter.get(), gc->trafficControlCenter->gameObject())
        << "the weather switches the route's traffic lights";
    MainLoop::RunFor(5.0);
    EXPECT_EQ(Logged("Do Nothing for multiplayer"), 0u);
    EXPECT_EQ(Logged("Do Nothing for Multiplayer"), 0u);
}

TEST_F(DriveWeather, AShowerWetsTheRoadAndTheBusAndTheWiperSweepsOnlyWhenOn) {
    WeatherController* w = Begin(WeatherMode::Rain);
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(w->renderMeshes.empty()) << "the road's boxes register for the wet look";
    BusController* bus = Bus();
    EXPECT_FALSE(w->isRain);
    MainLoop::RunFor(w->rainTime);
    ASSERT_TRUE(w->isRain);
    EXPECT_TRUE(w->rainParticle->isPlaying());
    EXPECT_EQ(bus->busRenderer->sharedMaterials()[0], bus->rainSkinMaterial);
    RenderMesh* road = w->renderMeshes.front().get();
    EXPECT_EQ(road->renderers->sharedMaterials()[0], road->RainMat);
    EXPECT_FLOAT_EQ(bus->rainGlassMaterial->GetFloat("_WipeAlpha"), 0.f) << "the wiper is off";
    bus->WiperSystem(true);
    MainLoop::RunFor(6.0);
    EXPECT_FLOAT_EQ(bus->rainGlassMaterial->GetFloat("_WipeAlpha"), -0.05f);
    EXPECT_NE(FindChild(bus->gameObject(), "Windscreen/WiperPivot")->transform()->localRotation(), Quaternion());
    MainLoop::RunFor(w->DryTime);
    EXPECT_FALSE(w->isRain);
    EXPECT_NE(bus->busRenderer->sharedMaterials()[0], bus->rainSkinMaterial);
    EXPECT_FLOAT_EQ(bus->rainGlassMaterial->GetFloat("_WipeAlpha"), 0.f) << "the wiper stops with the rain";
}

}  // namespace
}  // namespace citybus::test
