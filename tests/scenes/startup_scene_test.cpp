/*
 * Loads the game's first scene and checks the objects that must live for the whole run: loading
 * screen, data cache, backend gateway, ad manager and event system. The fixture adds an empty
 * scene to switch to, so whatever is still found there was carried over from Login. A second load
 * of Login then has to leave the first instances in place. The last test checks names that belong
 * to the engine itself, which have to be there without any scene.
 */
#include <gtest/gtest.h>

#include "engine/physics/LayerMask.h"
#include "engine/ui/UI.h"
#include "game/ProjectSettings.h"
#include "game/ads/AdManager.h"
#include "game/player/BackendController.h"
#include "game/player/DataManager.h"
#include "game/shared/LoadingScreen.h"
#include "scenes/StartupScene.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

class StartupScene : public citybus::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scenes::RegisterScenes();
        // The scene builds nothing, so it cannot supply a replacement for an object lost in the
        // switch.
        SceneManager::RegisterScene("Next", [](Scene) {});
    }
};

TEST_F(StartupScene, FirstSceneOfTheBuildSetsUpTheRunWideObjects) {
    SceneManager::LoadScene(0);
    MainLoop::Step(2);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Login");
    ASSERT_TRUE(game::LoadingScreen::instance);
    ASSERT_TRUE(game::DataManager::self);
    ASSERT_TRUE(game::BackendController::instance);
    EXPECT_NE(game::BackendController::instance->Analytics, nullptr);
    // With no cache on the device the validation fails and the leftovers are deleted; both steps
    // are read from the log.
    EXPECT_TRUE(Debug::ContainsExact("Cached data validate: False"));
    EXPECT_TRUE(Debug::ContainsExact("Saved cashed data deleted"));
    EXPECT_NE(FindObjectOfType<EventSystem>(), nullptr);

    // The overlay goes up before the switch, so its text and full opacity afterwards show that it
    // survived while visible.
    game::LoadingScreen::instance->Show("");
    SceneManager::LoadScene("Next");
    MainLoop::RunFor(0.6);
    ASSERT_TRUE(game::LoadingScreen::instance) << "kept across scene loads";
    ASSERT_TRUE(game::DataManager::self);
    ASSERT_TRUE(game::BackendController::instance);
    ASSERT_TRUE(game::AdManager::instance) << "the ad facade is there before any screen asks";
    EXPECT_TRUE(game::AdManager::instance->googleAdManager);
    EXPECT_EQ(game::LoadingScreen::instance->loadingText->text, "Loading");
    EXPECT_FLOAT_EQ(game::LoadingScreen::instance->canvasGroup->alpha, 1.f);
    EXPECT_NE(FindObjectOfType<EventSystem>(), nullptr);
}

TEST_F(StartupScene, LoadingLoginAgainKeepsTheFirstInstances) {
    SceneManager::LoadScene(0);
    MainLoop::Step(2);
    // Plain pointers are kept so that the same object can be told from an equal-looking
    // replacement.
    game::LoadingScreen* overlay = game::LoadingScreen::instance;
    game::DataManager* cache = game::DataManager::self;
    game::BackendController* gateway = game::BackendController::instance;
    SceneManager::LoadScene(0);
    MainLoop::Step(2);
    EXPECT_EQ(game::LoadingScreen::instance.get(), overlay);
    EXPECT_EQ(game::DataManager::self.get(), cache);
    EXPECT_EQ(game::BackendController::instance.get(), gateway);
    // The pointers alone would not reveal a spare copy left in the scene, so the objects are
    // counted too.
    EXPECT_EQ(FindObjectsOfType<game::LoadingScreen>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<game::BackendController>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<game::AdManager>().size(), 1u);
    EXPECT_TRUE(Debug::ContainsExact("Cached data validate: True")) << "the second copy validates once more";
}

TEST_F(StartupScene, TheGameNamesItsLayersAndIdentifierForTheWholeRun) {
    // The names are looked up after a reset with no scene loaded, so they cannot depend on a scene
    // having set them.
    MainLoop::Reset();
    EXPECT_EQ(LayerMask::NameToLayer("Player"), game::kPlayerLayer);
    EXPECT_EQ(LayerMask::NameToLayer("TrafficCar"), game::kTrafficCarLayer);
    EXPECT_EQ(LayerMask::NameToLayer("RemotePlayer"), game::kRemotePlayerLayer);
    // Layers 8 and 25 give 256 + 33554432 = 33554688: one bit for each named layer.
    EXPECT_EQ(LayerMask::GetMask("Player", "RemotePlayer"), (1 << 8) | (1 << 25));
    EXPECT_EQ(Application::identifier, "com.citybus.game");
}

}  // namespace
